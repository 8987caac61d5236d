// The saved progress store as the game uses it: every key it knows, their defaults, composite keys and the
// packed colour value (Base64 text of a tagged record of four little-endian floats).
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class Prefs {
  public:
    // Keys, exactly as they are stored.
    static constexpr std::string_view kGamePlayCounts = "gamePlayCounts";
    static constexpr std::string_view kTotalDiamondCollected = "total_diamond_collected";
    static constexpr std::string_view kMissionCompletedCounter = "Mission_Completed_Counter";
    static constexpr std::string_view kCarBought = "car_Bought";
    static constexpr std::string_view kCar1 = "car_1";
    static constexpr std::string_view kCar2 = "car_2";
    static constexpr std::string_view kCar3 = "car_3";
    static constexpr std::string_view kCar4 = "car_4"; // the fifth garage vehicle, the showroom's vehicle 4
    static constexpr std::string_view kGameScore = "GameScore";
    static constexpr std::string_view kBoughtVehicle = "BoughtVehicle"; // + menu vehicle number
    static constexpr std::string_view kCurrentVehicle = "CurrentVehicle";
    static constexpr std::string_view kVehicleWheelsColor = "VehicleWheelsColor"; // + menu vehicle number
    static constexpr std::string_view kVehicleSmokeColor = "VehicleSmokeColor";   // + menu vehicle number
    static constexpr std::string_view kQualitySettings = "QualitySettings";
    static constexpr std::string_view kSensitivity = "Sensitivity";
    static constexpr std::string_view kControlMode = "ControlMode";
    static constexpr std::string_view kAudioActive = "AudioActive";         // 1 = all sound off
    static constexpr std::string_view kMusicActive = "MusicActive";         // 1 = music muted
    static constexpr std::string_view kVibrationActive = "VibrationActive"; // 1 = vibration off
    static constexpr std::string_view kCurrentLevelNumber = "CurrentLevelNumber";
    static constexpr std::string_view kCurrentLevelUnlocked = "CurrentLevelUnlocked";
    // + level number (0 = Harbour City): the story missions won in that district, bit k - 1 for mission k.
    static constexpr std::string_view kDistrictMissionsWon = "DistrictMissionsWon";
    static constexpr std::string_view kBestTime = "BestTime"; // + scene number
    static constexpr std::string_view kCash = "Cash";
    static constexpr std::string_view kGiveReward = "GiveReward";
    static constexpr std::string_view kIasAdSlot = "IAS_ADSlot_";         // + main promotion screen number
    static constexpr std::string_view kReduceFlashing = "ReduceFlashing"; // 1 = gentle siren glows and flash

    static constexpr int kCashDefault = 100;

    // A composite key: the prefix followed by n in plain decimal ("BoughtVehicle0", never "...010").
    static std::string key(std::string_view prefix, int n);

    // Integer reads use the key's own default (0, or 100 for "Cash"); the second form names one.
    static int get_int(std::string_view key);
    static int get_int(std::string_view key, int def);
    static void set_int(std::string_view key, int value);
    static float get_float(std::string_view key);
    static void set_float(std::string_view key, float value);
    static std::string get_string(std::string_view key);
    static void set_string(std::string_view key, std::string_view value);
    static bool has_key(std::string_view key);
    // Erasing the save: every key goes, the game's and any runtime component's.
    static void delete_all();

    // The packed colour value.
    static constexpr std::size_t kColorRecordSize = 17;
    using ColorRecord = std::array<std::uint8_t, kColorRecordSize>;
    static ColorRecord color_record(const engine::Color& c);
    static std::string encode_color(const engine::Color& c);
    static void SetColor(std::string_view key, const engine::Color& c);
    // (0, 0, 0, 0) for a missing key, a record of the wrong length or tag (with a log line), too few floats,
    // or text that is not Base64; the stored value is never touched.
    static engine::Color GetColor(std::string_view key);
};

} // namespace game
