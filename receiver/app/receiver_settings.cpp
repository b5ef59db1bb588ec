/*
 * Loads and saves the three settings as one ReceiverSettings value. Each call makes its own
 * ProfileFile from the path and keeps nothing between calls, so a load sees what the file holds at
 * that moment.
 */
#include "receiver/app/receiver_settings.h"

#include "platform/paths.h"

namespace rcvr {

std::string ReceiverProfilePath() { return plat::WindowsFolder() + "\\" + std::string(kProfileFileName); }

ProfileFile ReceiverProfile() { return ProfileFile(ReceiverProfilePath()); }

ReceiverSettings LoadReceiverSettings() {
  const ProfileFile profile = ReceiverProfile();
  ReceiverSettings s;
  s.serialPort = profile.GetInt(kConnectSection, kSerialPortKey, kSerialPortDefault);
  s.scriptName = profile.GetString(kScriptsSection, kScriptNameKey, kScriptNameNotFound);
  s.openExcelAfterHotsync = profile.GetInt(kExcelSection, kOpenExcelKey, kOpenExcelDefault);
  return s;
}

void SaveReceiverSettings(const ReceiverSettings& s) {
  const ProfileFile profile = ReceiverProfile();
  // Every write reads and replaces the whole file on its own, so one that fails does not undo the
  // others.
  profile.WriteInt(kConnectSection, kSerialPortKey, s.serialPort);
  profile.WriteString(kScriptsSection, kScriptNameKey, s.scriptName);
  profile.WriteInt(kExcelSection, kOpenExcelKey, s.openExcelAfterHotsync);
}

}  // namespace rcvr
