// Offscreen OpenGL 3.3 core: EGL on Mesa without any display (surfaceless, else a pbuffer), else SDL's
// offscreen video driver; a colour + depth framebuffer object to draw into; read-back and PNG files.
#include "app/render/OffscreenContext.h"

#include "engine/platform/AtomicFile.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace app::render {
namespace {

// Tries up to three ways to get a context and keeps the first that offers OpenGL 3.3 and a
// complete framebuffer. Each attempt fills an Impl of its own, whose destructor undoes whatever
// stage was reached, so a failing step mostly just returns false with a reason. create() joins
// those reasons into one error when no way works. On success the context is current with its
// framebuffer bound; bind(), resize() and the read-back issue GL calls directly and need it to be
// current, which make_current() restores.
bool has_token(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    // Only whole words count, since one extension's name can be the start of another's: "EGL_foo"
    // is not found in "EGL_foo_bar". The test for the list's start comes first, so p[-1] is not
    // read before the text.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Needs a current context. The version is major times ten plus minor, so 21 is reported as "OpenGL
// 2.1" and 33 is the least accepted.
bool is_gl33_core(std::string& why) {
    int version = epoxy_gl_version();
    if (version < 33) {
        why = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
              " offered, 3.3 core needed";
        return false;
    }
    return true;
}

} // namespace

// Holds either the EGL members or the SDL ones, and the framebuffer made in that context. Members
// still at their null values mark what was not reached, and the destructor goes by them.
struct OffscreenContext::Impl {
    std::string backend;
    int width = 0, height = 0;
    // EGL
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // SDL
    SDL_Window* window = nullptr;
    SDL_GLContext sdl_context = nullptr;
    // Set only after SDL's video start succeeded. SDL counts starts and quits, so an unmatched
    // quit could end video that someone else started.
    bool sdl_video_started = false;
    // framebuffer
    GLuint fbo = 0, color = 0, depth = 0;

    ~Impl() {
        // GL names can only be deleted with their own context current. If that fails they are left
        // to go with the context.
        if (fbo && make_current()) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &color);
            glDeleteRenderbuffers(1, &depth);
        }
        if (context != EGL_NO_CONTEXT) {
            // Released first, because EGL puts off destroying a context for as long as it is
            // current.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            // The display stays initialised for the process's life: EGL shares it among all contexts, and
            // unloading the driver would only make the next context load it again.
            eglReleaseThread();
        }
        // Reverse order of creation: the context belongs to the window, and the window to the
        // video subsystem.
        if (sdl_context) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(sdl_context);
        }
        if (window) SDL_DestroyWindow(window);
        if (sdl_video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // For a surfaceless context `surface` is EGL_NO_SURFACE, which is what eglMakeCurrent expects
    // there. False when neither backend has a context.
    bool make_current() {
        if (context != EGL_NO_CONTEXT) return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
        if (sdl_context) return SDL_GL_MakeCurrent(window, sdl_context) == 0;
        return false;
    }

    // EGL on `dpy`; with_pbuffer makes a 16 × 16 pbuffer for drivers without surfaceless contexts.
    bool try_egl(EGLDisplay dpy, bool with_pbuffer, std::string& why) {
        if (dpy == EGL_NO_DISPLAY) {
            why = "no EGL display";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(dpy, &major, &minor)) {
            why = "eglInitialize failed";
            return false;
        }
        display = dpy;
        // A display that gives no usable context stays initialised too, as in the destructor: EGL shares it
        // among all contexts (in any thread), and terminating it would unload the driver while allocations
        // it keeps for the process are still about.
        auto fail = [&](std::string reason) {
            why = std::move(reason);
            display = EGL_NO_DISPLAY;
            return false;
        };
        // Without this extension a context cannot be made current with no surface, so the attempt
        // ends early with a clear reason.
        if (!with_pbuffer && !has_token(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
            return fail("EGL_KHR_surfaceless_context missing");
        // EGL starts out with OpenGL ES as the API of each thread, so this has to precede
        // eglCreateContext.
        if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL cannot bind desktop OpenGL");
        // No depth size is asked for: drawing goes to the framebuffer object, which brings its own
        // depth buffer.
        const EGLint config_attribs[] = {EGL_SURFACE_TYPE,
                                         EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE,
                                         EGL_OPENGL_BIT,
                                         EGL_RED_SIZE,
                                         8,
                                         EGL_GREEN_SIZE,
                                         8,
                                         EGL_BLUE_SIZE,
                                         8,
                                         EGL_ALPHA_SIZE,
                                         8,
                                         EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // The call can succeed and still match nothing, so the count is tested as well.
        if (!eglChooseConfig(dpy, config_attribs, &config, 1, &count) || count < 1)
            return fail("no EGL config for desktop OpenGL");
        const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                          3,
                                          EGL_CONTEXT_MINOR_VERSION,
                                          3,
                                          EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                          EGL_NONE};
        EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, context_attribs);
        if (ctx == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context from EGL");
        EGLSurface surf = EGL_NO_SURFACE;
        if (with_pbuffer) {
            const EGLint pb_attribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            surf = eglCreatePbufferSurface(dpy, config, pb_attribs);
            if (surf == EGL_NO_SURFACE) {
                eglDestroyContext(dpy, ctx);
                return fail("no EGL pbuffer");
            }
        }
        if (!eglMakeCurrent(dpy, surf, surf, ctx)) {
            if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
            eglDestroyContext(dpy, ctx);
            return fail("eglMakeCurrent failed");
        }
        // From here on the destructor owns both, so the version check below can fail without
        // cleaning up.
        context = ctx;
        surface = surf;
        if (!is_gl33_core(why)) return false; // the destructor releases it
        return true;
    }

    bool try_sdl(std::string& why) {
        // SDL reads the hint when video starts, so it has to be set before that.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL offscreen video: ") + SDL_GetError();
            return false;
        }
        sdl_video_started = true;
        // These attributes shape the window's pixel format and the context, so they come before
        // both are created.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // Small and hidden, since the picture is drawn into the framebuffer object and not into
        // the window.
        window = SDL_CreateWindow("Siren City", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            why = std::string("SDL offscreen window: ") + SDL_GetError();
            return false;
        }
        sdl_context = SDL_GL_CreateContext(window);
        if (!sdl_context) {
            why = std::string("SDL offscreen GL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, sdl_context);
        return is_gl33_core(why);
    }

    // allocate() leaves the new framebuffer bound, so the completeness check looks at that one. On
    // failure the names stay in the members for the destructor.
    bool make_framebuffer(std::string& why) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        allocate();
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            why = "offscreen framebuffer incomplete";
            return false;
        }
        return true;
    }

    // Serves both the first set-up and resizing: giving a renderbuffer new storage drops the old
    // one and its contents, while the names stay the same. Leaves the framebuffer bound and the
    // viewport covering all of it.
    void allocate() {
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glViewport(0, 0, width, height);
    }
};

OffscreenContext::OffscreenContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as the unique_ptr needs for deleting it.
OffscreenContext::~OffscreenContext() = default;

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string& error,
                                                           bool surfaceless_only) {
    // Sizes below 1 are raised to 1, because a framebuffer without area would be incomplete.
    width = std::max(1, width);
    height = std::max(1, height);
    std::string reasons;
    // Builds a list such as "EGL surfaceless: no EGL display; EGL pbuffer: not tried".
    auto note = [&](const char* backend, const std::string& why) {
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(backend) + ": " + why;
    };
    struct Attempt {
        const char* name;
        int kind; // 0 surfaceless, 1 pbuffer, 2 SDL
    };
    for (Attempt a :
         {Attempt{"EGL surfaceless", 0}, Attempt{"EGL pbuffer", 1}, Attempt{"SDL offscreen", 2}}) {
        // A fresh Impl per attempt: when one fails, its destructor runs before the next attempt
        // starts, so nothing half made is carried over.
        auto impl = std::make_unique<Impl>();
        impl->width = width;
        impl->height = height;
        std::string why;
        bool ok = false;
        if (a.kind == 0) {
            // Asked without a display, this lists the extensions of EGL itself. Where EGL cannot
            // answer it returns null, which has_token() treats as an empty list.
            const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            if (has_token(client, "EGL_MESA_platform_surfaceless"))
                ok = impl->try_egl(
                    eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                    false, why);
            else
                why = "EGL_MESA_platform_surfaceless missing";
        } else if (surfaceless_only) {
            why = "not tried";
        } else if (a.kind == 1) {
            ok = impl->try_egl(eglGetDisplay(EGL_DEFAULT_DISPLAY), true, why);
        } else {
            ok = impl->try_sdl(why);
        }
        if (ok) ok = impl->make_framebuffer(why);
        if (!ok) {
            note(a.name, why);
            continue;
        }
        impl->backend = a.name;
        return std::unique_ptr<OffscreenContext>(new OffscreenContext(std::move(impl)));
    }
    error = "no offscreen OpenGL 3.3 core context (" + reasons +
            "); install Mesa's EGL and DRI drivers, or try LIBGL_ALWAYS_SOFTWARE=1";
    return nullptr;
}

bool OffscreenContext::make_current() {
    return impl_->make_current();
}

// Sets the viewport along with the framebuffer, since another target of a different size may have
// changed it.
void OffscreenContext::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
    glViewport(0, 0, impl_->width, impl_->height);
}

// The same size returns early and keeps the picture. Any other size gives new storage with
// undefined contents, so the scene has to be drawn again.
void OffscreenContext::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == impl_->width && height == impl_->height) return;
    impl_->width = width;
    impl_->height = height;
    impl_->allocate();
}

int OffscreenContext::width() const {
    return impl_->width;
}
int OffscreenContext::height() const {
    return impl_->height;
}
unsigned OffscreenContext::framebuffer() const {
    return impl_->fbo;
}
const std::string& OffscreenContext::backend() const {
    return impl_->backend;
}

// Binds for reading only, so the framebuffer bound for drawing stays as it was.
engine::Picture OffscreenContext::read_pixels() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    return read_framebuffer(impl_->width, impl_->height);
}

// Reads whatever framebuffer is bound for reading, not necessarily the offscreen one. A size of
// zero or less gives an empty picture without touching GL.
engine::Picture read_framebuffer(int width, int height) {
    engine::Picture p;
    if (width <= 0 || height <= 0) return p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glFinish();
    // Rows are packed without gaps to match the buffer. With an alignment of 8, a row of 3 pixels
    // would take 16 bytes instead of 12 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    // GL rows run bottom up; pictures run top down.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 and then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = p.rgba.data() + row * y;
        std::uint8_t* b = p.rgba.data() + row * (height - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return p;
}

// `error` may be null in this function and in read_png(); the result alone then tells of failure.
bool write_png(const std::string& path, const engine::Picture& image, std::string* error) {
    if (!image.valid()) {
        if (error) *error = "image has no pixels or a wrong buffer size";
        return false;
    }
    const std::vector<std::uint8_t> png = engine::encode_png(image);
    if (png.empty()) {
        if (error) *error = "cannot encode " + path;
        return false;
    }
    // Through a temporary name, every write checked: a full disk never leaves a PNG without its end.
    return engine::write_file_atomically(path, png, error);
}

bool read_png(const std::string& path, engine::Picture& image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A file that did not open has its fail bit set without the end-of-file bit. An empty file
    // gets past this and is left to the decoder.
    if (!in.good() && !in.eof()) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::string why;
    std::optional<engine::Picture> decoded = engine::decode_image(bytes, &why);
    if (!decoded) {
        if (error) *error = "cannot read " + path + ": " + why;
        return false;
    }
    // Assigned only after decoding worked, so on failure the caller's picture is unchanged.
    image = std::move(*decoded);
    return true;
}

} // namespace app::render
