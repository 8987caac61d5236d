// A small cache of OpenGL state, so the renderer's passes skip binds and switches that change nothing.
// Forgotten at the start of every frame, since the UI drawer changes state behind its back.
#pragma once

#include <epoxy/gl.h>

namespace app::render {

// Remembers the OpenGL bindings and switches it last set and calls GL when a request differs from
// them. The memory holds only while changes to this state go through the cache; after direct GL
// calls, forget makes the next requests reach GL again.
enum class Blend { Off, Alpha, Add, Premultiplied };

class GlState {
  public:
    // A fresh object has impossible names and cleared known flags, so nothing matches. GL itself
    // is not touched.
    void forget() { *this = GlState(); }

    void program(GLuint p) {
        if (p == program_) return;
        glUseProgram(p);
        program_ = p;
    }
    void vertex_array(GLuint v) {
        if (v == vao_) return;
        glBindVertexArray(v);
        vao_ = v;
    }
    void array_buffer(GLuint b) {
        if (b == array_buffer_) return;
        glBindBuffer(GL_ARRAY_BUFFER, b);
        array_buffer_ = b;
    }
    void texture(int unit, GLuint t) {
        // Units outside 0 to 3 are ignored. A skipped bind also leaves the active unit as it was,
        // so callers cannot count on it.
        if (unit < 0 || unit >= kUnits || textures_[unit] == t) return;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t);
        textures_[unit] = t;
    }
    void blend(Blend b) {
        // The flag is needed because Off is also the starting value, and a first request for Off
        // would otherwise be skipped.
        if (b == blend_ && known_blend_) return;
        if (b == Blend::Off) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            switch (b) {
            case Blend::Alpha:
                // The last two factors, here and in the other modes, leave the target's alpha
                // unchanged.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                break;
            case Blend::Add:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case Blend::Premultiplied:
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                break;
            case Blend::Off:
                break;
            }
        }
        blend_ = b;
        known_blend_ = true;
    }
    // Test and write are compared separately, so changing one costs one call.
    void depth(bool test, bool write) {
        if (!known_depth_ || test != depth_test_) {
            if (test)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            depth_test_ = test;
        }
        if (!known_depth_ || write != depth_write_) {
            glDepthMask(write ? GL_TRUE : GL_FALSE);
            depth_write_ = write;
        }
        known_depth_ = true;
    }
    void cull(bool on) {
        if (known_cull_ && on == cull_) return;
        if (on)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        cull_ = on;
        known_cull_ = true;
    }

  private:
    static constexpr int kUnits = 4;
    // Zero would not do as the unknown value, since binding 0 is a real request.
    GLuint program_ = ~0u;
    GLuint vao_ = ~0u;
    GLuint array_buffer_ = ~0u;
    GLuint textures_[kUnits] = {~0u, ~0u, ~0u, ~0u};
    Blend blend_ = Blend::Off;
    bool known_blend_ = false;
    bool depth_test_ = false, depth_write_ = false, known_depth_ = false;
    bool cull_ = false, known_cull_ = false;
};

} // namespace app::render
