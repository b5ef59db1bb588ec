// The string tables of the conduit and the receiver.  The texts are kept
// exactly as the programs have always shown them, double spaces and
// spelling included.
#include "transfer/error_report.h"
#include "transfer/shared_settings.h"

namespace ts {

namespace {

// Engine messages, in both tables.
void AddEngineMessages(StringTable& table) {
  table.Set(251, "An error occurred opening a datafile.");
  table.Set(252, "An error occurred positioning a datafile.");
  table.Set(253, "An error occurred obtaining the file position of a datafile.");
  table.Set(254, "An error occurred reading a datafile.");
  table.Set(255, "An error occurred writing to a datafile.");
  table.Set(256, "An error occurred closing a datafile.");
  table.Set(257, "An error occurred reading, we are at the end of the file.");
  table.Set(258, "An error occurred, the program ran out of memory.");
  table.Set(259, "An error occurred, the file is corrupt.");
  table.Set(260, "An error occurred, deleting the file.");
}

StringTable MakeConduitTable() {
  StringTable table{
      {101, "An error occurred registering the conduit with the HotSync Manager."},
      {102, "An error occurred unregistering the conduit with the HotSync Manager."},
      {103, "An error occurred opening an expense database file on the Palm Organizer."},
      {104, "An error occurred reading application information from an expense database file on the Palm Organizer."},
      {105, "An error occurred reading expense information from an expense database file on the Palm Organizer."},
      {106, "An error occurred reading preference information from an expense database file on the Palm Organizer."},
      {107, "An error occurred resetting sync flags in an expense database file on the Palm Organizer."},
      {108,
       "No expense information exists on the Palm Organizer.  Use the Tallystrand application on the Palm Organizer to "
       "first create expense data."},
      {109, "No expense records exist in the Palm Organizer expense database file."},
      {151, "An error occurred obtaining a list of databases on the Palm Organizer."},
      {201, "An error occurred creating  import expense temporary file specification."},
      {202, "An error occurred creating an import expense temporary file in the \"System Folder:Preferences\" folder."},
      {203,
       "An error occurred finding the Tallystrand Receiver application on the Hard Drive.  Please install the Tally "
       "Strand Receiver application."},
      {204,
       "An error occurred launching the Tallystrand Receiver application with a import expense temporary datafile.  "
       "Please install the Tally Strand Receiver application."},
      {205,
       "An error occurred exceeding the maximum number of expense files to transfer from the Palm Organizer.  Delete "
       "some expense reports on the Palm Organizer."},
      {206,
       "An error occurred reading the Tallystrand Receiver application path from the Registry.  Please install the "
       "Tally Strand Receiver application."},
      {601, "An unknown SyncError occurred."},
      {602, "Errorcode not used."},
      {603, "Requested database, record, resource, etc. not found."},
      {604, "Attempt to open a database failed"},
      {605, "Errorcode not used."},
      {606, "The requested record is in use by someone else and will remain so indefinitely."},
      {607, "The requested record has either been deleted or archived."},
      {608, "Errorcode not used."},
      {609, "Caller does not have write access or database is in ROM."},
      {610, "Communications have not been intialized."},
      {611, "Could not create database because another one with the same name already exists on remote."},
      {612, "The requested database is presently open by someone else."},
      {613, "An operation was requested on a database when no databases were open."},
      {614, "The requested operation is not supported on the given database type (record or resource)."},
      {615, "Invalid argument passed to remote."},
      {616, "Internal Desktop Link error -- indicates protocol implementation error."},
      {617, "Internal Desktop Link error -- indicates protocol implementation error."},
      {618, "The passed buffer is too small for the reply data."},
      {619, "Insufficient memory on remote to receive or complete the request."},
      {620, "Insufficient memory on remote to receive or complete the request."},
      {621, "Generic remote system error (returned when exact cause is unknown)."},
      {622, "Local (PC) memory allocation error."},
      {623, "Invalid parameter to local function, or parameter is too big."},
      {624,
       "Data limit exceeded on remote (for example, when hotsync error log size limit has been exceeded on remote)."},
      {625, "This request (command) is not supported by remote."},
      {651,
       "Request failed because there are too many open databases (for efficiency, the current Desktop Link "
       "implementation supports only one open database at a time)."},
      {652, "The request to cancel HotSync was initiated from the remote."},
      {653, "Connection is lost. "},
      {654, "The request to cancel HotSync was initiated."},
  };
  AddEngineMessages(table);
  table.Set(ReceiverProgramStringId, std::string(ReceiverProgramFile));
  table.Set(InstallFolderStringId, std::string(InstallFolderText));
  table.Set(DropFolderStringId, std::string(DropFolderText));
  return table;
}

StringTable MakeReceiverTable() {
  StringTable table{
      {ErrNoExpenseData, "No expense data exists in this database on the Palm Organizer."},
      {950, "Miles"},
      {951, "City"},
      {952, "State"},
      {953, "Zip Code"},
      {954, "Client"},
      {955, " "},
      {956, " "},
      {957, " "},
      {958, "UserName"},
      {959, "ReportTitle"},
  };
  AddEngineMessages(table);
  table.Set(DropFolderStringId, std::string(DropFolderText));
  return table;
}

}  // namespace

const StringTable& ConduitStringTable() {
  static const StringTable table = MakeConduitTable();
  return table;
}

const StringTable& ReceiverStringTable() {
  static const StringTable table = MakeReceiverTable();
  return table;
}

}  // namespace ts
