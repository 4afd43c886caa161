/*
 * Loads the update module from the program's folder and acts as the configuration object that
 * module calls back. The constructor settles the paths and opens the log, and RunAutoUpdate then
 * passes this object to the module's entry point and unloads the library afterwards. Result texts
 * the module hands over are copied into m_results, so they outlive the library.
 */
#include "shell/AutoUpdateConfiguration.h"

#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "platform/profile/Profile.h"
#include "shell/SaveSampleBase.h"

#include <cerrno>
#include <ctime>
#include <dlfcn.h>

namespace {

std::string ProgramFolder(const std::string& programPath) { return GetDirectoryString(programPath.c_str()); }

} // namespace

// Members are initialised in the order of their declaration, not of this list: m_installCfgPath is
// built from m_programPath and so has to stay declared after it.
CAUConfigurationBase::CAUConfigurationBase(const std::string& programPath)
    : m_programPath(programPath.empty() ? GetProgramFilePath() : programPath), m_versionCheckUrl(kVersionCheckUrl),
      m_usageIniPath(GetUserConfigFilePath("crm.ini", 0)), m_usageDataPath(GetUserConfigFilePath("crm.dat", 0)),
      m_installationIniPath(GetSharedConfigFilePath("Installation.ini", 3)),
      m_installCfgPath(JoinPathString(ProgramFolder(m_programPath).c_str(), "Install.cfg"))
{
    const std::string ini = GetUserConfigFilePath("ZqAutoUpdate.ini", 0);
    m_logLevel = int(GetPrivateProfileInt("Log", "LogLevel", 0, ini.c_str()));
    // Level 0 leaves m_log null, which is how Log and Error recognise that there is no log.
    if (m_logLevel > 0) // an existing log is emptied; one that cannot be opened takes nothing
        m_log = std::make_unique<std::ofstream>(GetUserConfigFilePath("ZqAutoUpdate.log", 0),
                                                std::ios::out | std::ios::trunc);
}

CAUConfigurationBase::~CAUConfigurationBase() = default;

bool CAUConfigurationBase::RunAutoUpdate()
{
    const std::string module = JoinPathString(ProgramFolder(m_programPath).c_str(), kUpdateModuleFile);
    // A name without a leading slash could make dlopen search the system's library folders, so it
    // is treated like a failed load.
    void* library = module[0] == '/' ? ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library) {
        Error("Load ZqAutoUpdate.Dll", "Could not locate ZqAutoUpdate.dll", errno);
        return false;
    }
    auto entry = reinterpret_cast<DoAutoUpdateFunction>(::dlsym(library, kUpdateModuleEntry));
    if (!entry) {
        ::dlclose(library);
        return false;
    }
    // Set before the entry is called, so that IsStarted already answers 1 to the module. It is not
    // reset afterwards.
    m_started = 1;
    const int result = entry(this);
    ::dlclose(library);
    return result != 0;
}

void CAUConfigurationBase::GetApplication(std::string& name, std::string& programPath)
{
    name = m_applicationName;
    programPath = m_programPath;
}

void CAUConfigurationBase::GetUsageCounterFiles(std::string& iniPath, std::string& dataPath)
{
    iniPath = m_usageIniPath;
    dataPath = m_usageDataPath;
}

// Dereferences m_log without a test, so callers check it first. No line break is written, because
// the entry's text follows on the same line.
void CAUConfigurationBase::WriteLogTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    *m_log << stamp;
}

void CAUConfigurationBase::Log(const char* context, const char* text, int level)
{
    if (!m_log || m_logLevel < level)
        return;
    WriteLogTime();
    *m_log << "\tLog " << level << " \n\t[" << (context ? context : "") << "]\n\t" << (text ? text : "") << "\n\n";
    // Flushed after each entry, so that what was logged is in the file even if the module ends the
    // process.
    m_log->flush();
}

void CAUConfigurationBase::Error(const char* context, const char* text, int code)
{
    if (m_log) {
        WriteLogTime();
        *m_log << "Error [" << (context ? context : "") << "]\n\t" << (text ? text : "") << "\n\t{" << code << "}\n\n";
        m_log->flush();
    }
    ShowMessageText(text ? text : "", code == -1 ? MB_ICONINFORMATION : MB_ICONERROR);
}

int CAUConfigurationBase::AddResult(const char* text)
{
    // A null text still takes a place as an empty string, and the first text gets index 0.
    m_results.emplace_back(text ? text : "");
    return int(m_results.size()) - 1;
}

CPakoAutoUpdate::CPakoAutoUpdate(const std::string& programPath) : CAUConfigurationBase(programPath)
{
    // The base constructor has already run with its default name, which is replaced here.
    m_applicationName = SaveSampleBase.ProgName;
    m_versionCheckUrl = kVersionCheckUrl;
}
