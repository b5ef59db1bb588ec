// The receiver's three settings in its profile, "Tallystrand Receiver.INI" in
// the Windows folder (named after the program file). They belong to the
// receiver alone; the values shared with the conduit live in the registry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "receiver/app/profile.h"

namespace rcvr {

inline constexpr std::string_view kProfileFileName = "Tallystrand Receiver.INI";

inline constexpr std::string_view kConnectSection = "Connect settings";
inline constexpr std::string_view kSerialPortKey = "Serial port";
inline constexpr std::int32_t kSerialPortDefault = 0;

inline constexpr std::string_view kScriptsSection = "Scripts settings";
inline constexpr std::string_view kScriptNameKey = "Script name";
// What "Script name" reads as before anything was ever saved.
inline constexpr std::string_view kScriptNameNotFound = "Not Found";

inline constexpr std::string_view kExcelSection = "Excel settings";
inline constexpr std::string_view kOpenExcelKey = "Open Excel After Hotsync";
inline constexpr std::int32_t kOpenExcelDefault = 1;

// "<Windows folder>\Tallystrand Receiver.INI".
std::string ReceiverProfilePath();
ProfileFile ReceiverProfile();

struct ReceiverSettings {
  std::int32_t serialPort = kSerialPortDefault;
  std::string scriptName{kScriptNameNotFound};
  std::int32_t openExcelAfterHotsync = kOpenExcelDefault;
};

// Missing keys (or a profile that cannot be read) give the defaults.
ReceiverSettings LoadReceiverSettings();
// Writes "Serial port", "Script name", "Open Excel After Hotsync", in that
// order; a failed write is not reported.
void SaveReceiverSettings(const ReceiverSettings& settings);

}  // namespace rcvr
