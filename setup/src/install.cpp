/*
 * Installs the product from the staging tree into the prefix, or upgrades it there. Install builds
 * a Run, whose Go checks for the receiver's program, makes the installation folder and then calls
 * one step after another. The steps share the folder's platform path and a log; a failed step adds
 * a problem and the next one still runs. Paths come in two kinds: platform paths with backslashes
 * in code page 1252 for targets and the registry, and host paths for the staged files, with
 * plat::HostPath leading from the first to the second.
 */
#include "setup/install.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/host_file.h"
#include "platform/text.h"
#include "platform/paths.h"
#include "platform/regional.h"
#include "platform/registry.h"
#include "receiver/app/receiver_settings.h"
#include "setup/former_names.h"
#include "setup/host_copy.h"
#include "setup/launcher.h"
#include "transfer/shared_settings.h"
#include "transfer/string_table.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

using plat::RegRoot;

// The built-in texts of the programs' string tables name the folders.
const ts::StringTable kBuiltInTexts;

// 'Tlys', the handheld application's creator, as the HotSync Manager keeps it.
constexpr std::uint32_t kCreatorTlys = 0x546C7973;

// Takes off one backslash at most, and leaves an empty text alone.
std::string WithoutTrailingBackslash(std::string text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

// Platform text needs this before it goes into the log or is joined to a staging path, as both are
// UTF-8.
std::string Utf8(std::string_view cp1252) { return plat::Cp1252ToUtf8(cp1252); }

// A missing or unreadable path counts as no file; the error code overload keeps such a case from
// throwing.
bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool HasExtension(const fs::path& p, std::string_view ext) {
  return plat::EqualAsciiNoCase(p.extension().string(), ext);
}

// Holds the state of one installation. Go sets the folder before the steps, which all build their
// target paths from it, and the log only grows, so each installation takes a new object.
class Run {
 public:
  explicit Run(const StagingTree& stage) : data_(stage.data), modules_(stage.modules) {}

  InstallLog Go() {
    folder_ = InstallFolder();
    // Tested before anything is written, so a wrong staging folder leaves the prefix as it was.
    if (!IsRegularFile(modules_ / Utf8(ReceiverFile()))) {
      Problem("the staging folder " + modules_.string() + " holds no \"" + Utf8(ReceiverFile()) +
              "\"; build the project first or name the staging folder");
      return log_;
    }
    // Nothing can be installed without this folder, so its failure ends the run, unlike a failure
    // in the steps below. InstallScripts has to come before WriteProfileDefault, which looks for
    // the default script among the installed ones.
    if (!MakeFolder(WithoutTrailingBackslash(folder_))) return log_;
    InstallReceiver();
    InstallModules();
    InstallScripts();
    InstallConduit();
    WriteSharedDefaults();
    SeedRegionalSettings();
    WriteProfileDefault();
    MakeWorkFolders();
    WriteLauncher();
    return log_;
  }

 private:
  static std::string ReceiverFile() { return ts::ReceiverProgramFileName(kBuiltInTexts); }

  // A staged file: among the programs and plug-ins, else among the data.
  fs::path Staged(const fs::path& relative) const {
    // When neither tree has the file, the path in the data tree is returned all the same, so
    // callers that need to know test the result with IsRegularFile.
    return IsRegularFile(modules_ / relative) ? modules_ / relative : data_ / relative;
  }

  // The files of a staged folder, by name, from both trees.
  std::vector<fs::path> StagedFiles(const fs::path& relative) const {
    std::vector<fs::path> names;
    for (const fs::path& root : {modules_, data_}) {
      // With an error code, a folder that cannot be opened gives an empty range, so either tree
      // may lack it.
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(root / relative, ec))
        if (IsRegularFile(entry.path())) names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. Duplicates are
    // normal: when both trees are the same folder, every name is found twice. Staged then picks
    // the copy among the modules if there is one.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<fs::path> files;
    for (const fs::path& name : names) files.push_back(Staged(relative / name));
    return files;
  }

  void Done(std::string line) { log_.done.push_back(std::move(line)); }
  void Problem(std::string line) { log_.problems.push_back(std::move(line)); }

  bool MakeFolder(const std::string& platformFolder) {
    if (plat::CreateFolderPath(platformFolder)) return true;
    Problem("cannot make the folder " + Utf8(platformFolder));
    return false;
  }

  // Copies a staged file to a platform path; `keep` leaves an existing target.
  bool CopyIn(const fs::path& from, const std::string& toPlatform, bool keep = false) {
    // A kept file counts as success, so the caller goes on to handle it like a copied one.
    if (keep && plat::FileExists(toPlatform)) {
      Done("kept " + Utf8(toPlatform));
      return true;
    }
    std::string error;
    if (!ReplaceHostFile(from.string(), plat::HostPath(toPlatform), error)) {
      Problem(error);
      return false;
    }
    Done("installed " + Utf8(toPlatform));
    return true;
  }

  // A kept options file that still places the header by a name its form
  // no longer has would leave that header value out of every report.
  void UpdateFormerNames(const std::string& optionsFile) {
    std::string text;
    int err = 0;
    const std::string host = plat::HostPath(optionsFile);
    if (!plat::ReadWholeHostFile(host, text, &err)) return;  // just installed or unreadable: the script says so
    // Without a backslash the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // taken as the file name.
    const std::size_t slash = optionsFile.find_last_of('\\');
    const auto updated = WithFormerNamesReplaced(optionsFile.substr(slash + 1), text);
    // No value was replaced, so the user's file is not rewritten.
    if (!updated) return;
    std::string error;
    if (WriteHostFileAtomically(host, *updated, false, error))
      Done("updated " + Utf8(optionsFile) + ": the header cells by address, as the form no longer names them");
    else
      Problem(error);
  }

  void InstallReceiver() {
    const std::string program = folder_ + ReceiverFile();
    // The registry is written only after the copy succeeded, so a failed copy leaves the earlier
    // registration as it was.
    if (!CopyIn(modules_ / Utf8(ReceiverFile()), program)) return;
    const std::string key = ts::ReceiverAppPathsKey(kBuiltInTexts);
    // The conduit appends "\" and the program name to "Path".
    const std::string path = WithoutTrailingBackslash(folder_);
    if (plat::RegSetString(RegRoot::LocalMachine, key, std::string(ts::AppPathsFolderValue), path) &&
        plat::RegSetString(RegRoot::LocalMachine, key, "", program))
      Done("registered HKEY_LOCAL_MACHINE\\" + Utf8(key) + " \"Path\" = " + Utf8(path));
    else
      Problem("cannot write HKEY_LOCAL_MACHINE\\" + Utf8(key));
  }

  // The scripts in "Scripts" find them in its parent folder.
  void InstallModules() {
    // A missing module is logged and the loop goes on, so one run names all that are missing.
    for (std::string_view file : kOnDemandModuleFiles) {
      if (IsRegularFile(Staged(std::string(file))))
        CopyIn(Staged(std::string(file)), folder_ + std::string(file));
      else
        Problem("the staging folder holds no " + std::string(file));
    }
  }

  // Every staged program of "Scripts", the template named after each, and
  // every other file there (options files only when the user has none yet).
  // A template whose program is not staged belongs to no installed script.
  void InstallScripts() {
    const fs::path from = modules_ / "Scripts";
    const std::string to = folder_ + "Scripts";
    if (!MakeFolder(to)) return;
    const std::vector<fs::path> files = StagedFiles("Scripts");
    // Counts the programs found and those copied, to tell two failures apart: 0 found means an
    // empty staging folder, while 3 found and 0 copied means that every copy failed. With 1 of 3
    // copied, the problems logged by CopyIn are enough.
    int staged = 0, programs = 0;
    for (const auto& f : files) {
      const std::string target = to + "\\" + plat::Utf8ToCp1252(f.filename().string());
      if (HasExtension(f, ".exe")) {
        ++staged;
        programs += CopyIn(f, target) ? 1 : 0;
      } else if (HasExtension(f, ".xlt")) {
        fs::path program = f.filename();
        program.replace_extension(".exe");
        // "Monthly.xlt" is copied only if "Monthly.exe" is staged, in either tree.
        if (IsRegularFile(Staged(fs::path("Scripts") / program))) CopyIn(f, target);
      } else if (HasExtension(f, ".dat")) {
        // The update runs on a kept file and on a new copy alike, since CopyIn returns true for
        // both.
        if (CopyIn(f, target, /*keep=*/true)) UpdateFormerNames(target);
      } else if (f.filename().string().find(".setup-new") == std::string::npos) {
        CopyIn(f, target);
      }
    }
    if (staged == 0)
      Problem("no report script (*.exe) in " + from.string() + "; the receiver does not start without one");
    else if (programs == 0)
      Problem("no report script could be installed from " + from.string() +
              " (each copy failed, see above); the receiver does not start without one");
  }

  void InstallConduit() {
    const std::string library = folder_ + std::string(kConduitLibraryFile);
    if (!IsRegularFile(Staged(std::string(kConduitLibraryFile)))) {
      Problem("the staging folder holds no conduit plug-in " + std::string(kConduitLibraryFile));
      return;
    }
    // As with the receiver, no copy means no registration, so "Library" is not pointed at a file
    // this run failed to place.
    if (!CopyIn(Staged(std::string(kConduitLibraryFile)), library)) return;
    if (IsRegularFile(Staged(std::string(kConduitHelpFile))))
      CopyIn(Staged(std::string(kConduitHelpFile)), folder_ + std::string(kConduitHelpFile));
    const auto key = kConduitKey;
    bool ok = plat::RegSetString(RegRoot::LocalMachine, key, kConduitLibraryValue, library);
    // A creator value already there is kept. A missing one is written even if "Library" failed,
    // because the call stands left of the &&; ok still stays false then.
    if (!plat::RegGetDword(RegRoot::LocalMachine, key, kConduitCreatorValue))
      ok = plat::RegSetDword(RegRoot::LocalMachine, key, kConduitCreatorValue, kCreatorTlys) && ok;
    if (ok)
      Done("registered the conduit: HKEY_LOCAL_MACHINE\\" + Utf8(key) + " \"Library\" = " + Utf8(library));
    else
      Problem("cannot register the conduit under HKEY_LOCAL_MACHINE\\" + Utf8(key));
  }

  // What the conduit's configuration dialog writes when it first opens: a
  // value that is not a DWORD counts as missing, as it does for the dialog.
  void WriteSharedDefaults() {
    const std::pair<std::string_view, std::uint32_t> defaults[] = {{ts::LaunchReceiverValue, 1},
                                                                   {ts::ExitReceiverValue, 0}};
    for (const auto& [name, value] : defaults) {
      if (ts::ReadSharedValue(name)) continue;
      ts::WriteSharedValue(name, value);
      // Success is judged by reading the value back, which also makes the log line state what is
      // really stored.
      if (ts::ReadSharedValue(name) == value)
        Done("set HKEY_CURRENT_USER\\" + Utf8(ts::SharedKey) + " \"" + std::string(name) +
             "\" = " + std::to_string(value));
      else
        Problem("cannot write HKEY_CURRENT_USER\\" + Utf8(ts::SharedKey) + " \"" + std::string(name) + "\"");
    }
  }

  // A new prefix takes the user's date, time and number habits from the
  // host's locale, once: values already there are the user's.
  void SeedRegionalSettings() {
    for (const std::string& name : plat::SeedRegionalSettings())
      Done("set HKEY_CURRENT_USER\\Control Panel\\International \"" + name + "\" = \"" +
           Utf8(plat::RegGetString(RegRoot::CurrentUser, "Control Panel\\International", name).value_or("")) +
           "\" from the host's locale");
  }

  void WriteProfileDefault() {
    if (!MakeFolder(plat::WindowsFolder())) return;
    const rcvr::ProfileFile profile = rcvr::ReceiverProfile();
    const std::string current =
        profile.GetString(rcvr::kScriptsSection, rcvr::kScriptNameKey, rcvr::kScriptNameNotFound);
    // The not-found text was passed as the default, so getting it back means that the profile
    // names no script. Any other answer is the user's choice and stays, and the check below for
    // the default script is skipped with it.
    if (current != rcvr::kScriptNameNotFound) return;
    if (profile.WriteString(rcvr::kScriptsSection, rcvr::kScriptNameKey, kDefaultScript))
      Done("set \"Script name\" = " + std::string(kDefaultScript) + " in " + Utf8(profile.Path()));
    else
      Problem("cannot write " + Utf8(profile.Path()));
    // A script that is staged but failed to copy is reported already.
    if (!plat::FileExists(folder_ + "Scripts\\" + std::string(kDefaultScript) + ".exe") &&
        !IsRegularFile(Staged(fs::path("Scripts") / (std::string(kDefaultScript) + ".exe"))))
      log_.warnings.push_back("the profile names " + std::string(kDefaultScript) +
                              ", which is not in the staging folder");
  }

  void MakeWorkFolders() {
    // The result can be ignored here, as MakeFolder logs its own failure.
    MakeFolder(folder_ + "Expense Reports");
    ts::GetDropFolder();
  }

  void WriteLauncher() {
    const std::string prefix = plat::PrefixHostPath();
    // The launcher runs on the host, so it needs host paths for the folder and the program.
    const std::string folderHost = plat::HostPath(WithoutTrailingBackslash(folder_));
    const std::string receiverHost = plat::HostPath(folder_ + ReceiverFile());
    const std::string command = prefix + "/" + std::string(kLauncherCommand);
    const std::string entry = prefix + "/" + std::string(kDesktopEntryFile);
    std::string error;
    // Written before the desktop entry, which runs this command and would be of no use without it.
    if (!WriteHostFileAtomically(command, LauncherScript(prefix, folderHost, receiverHost), true, error)) {
      Problem(error);
      return;
    }
    Done("wrote the launcher " + command);
    // Both paths go into the entry, so both are tested. The launcher written above stays usable
    // from a shell.
    if (!DesktopEntryCanHold(command) || !DesktopEntryCanHold(folderHost)) {
      Problem(std::string(kUnholdableDesktopPath) + command);
      return;
    }
    if (WriteHostFileAtomically(entry, DesktopEntry(command, folderHost), false, error))
      Done("wrote the desktop entry " + entry);
    else
      Problem(error);
  }

  fs::path data_, modules_;
  std::string folder_;
  InstallLog log_;
};

}  // namespace

std::optional<std::string> FindStagingFolder(const std::string& programFolder) {
  const std::string receiver = Utf8(ts::ReceiverProgramFileName(kBuiltInTexts));
  // The folder inside the program folder wins over the one beside it. lexically_normal works on
  // the text alone: "/work/build/bin/../stage" becomes "/work/build/stage".
  for (const fs::path& candidate : {fs::path(programFolder) / "stage", fs::path(programFolder) / ".." / "stage"}) {
    if (IsRegularFile(candidate / receiver)) return candidate.lexically_normal().string();
  }
  return std::nullopt;
}

std::optional<StagingTree> FindInstalledFiles(const std::string& programFolder, std::string_view dataFromBin,
                                              std::string_view modulesFromBin) {
  const fs::path bin(programFolder);
  StagingTree tree{(bin / dataFromBin).lexically_normal().string(), (bin / modulesFromBin).lexically_normal().string()};
  // Only the module folder is tested. A data folder that does not exist shows up later, when
  // Install looks for its files.
  if (!IsRegularFile(fs::path(tree.modules) / Utf8(ts::ReceiverProgramFileName(kBuiltInTexts)))) return std::nullopt;
  return tree;
}

std::string InstallFolder() { return ts::ReceiverInstallFolder(kBuiltInTexts); }

// One folder serves as both trees, so each staged name is found twice and StagedFiles merges the
// pairs.
InstallLog Install(const std::string& stageHost) { return Run({stageHost, stageHost}).Go(); }

InstallLog Install(const StagingTree& stage) { return Run(stage).Go(); }

}  // namespace setup
