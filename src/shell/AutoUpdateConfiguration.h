// The program's side of the automatic update: the update module (a
// separate library beside the program file, "ZqAutoUpdate.so") is handed a
// configuration that says which application is updated, where its files
// and usage counters are, where the version check is asked, and through
// which it logs, reports errors and returns its result texts. The module is
// loaded only by its absolute path in the program's folder.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

constexpr const char* kUpdateModuleFile = "ZqAutoUpdate.so";
constexpr const char* kUpdateModuleEntry = "DoAutoUpdate";
// The version-check script on the maker's server.
constexpr const char* kVersionCheckUrl = "https://www.orvex.example/ap/misc_scripts/crm/vcheck.php";

// The interface the update module calls, in this slot order.
class IUpdateConfiguration {
public:
    virtual ~IUpdateConfiguration() = default;
    virtual int IsStarted() { return 0; }
    virtual std::string GetVersionCheckUrl() = 0;
    virtual void GetApplication(std::string& name, std::string& programPath) = 0;
    virtual void GetUsageCounterFiles(std::string& iniPath, std::string& dataPath) = 0;
    virtual std::string GetInstallCfgPath() = 0;
    virtual std::string GetInstallationIniPath() = 0;
    virtual void Log(const char*, const char*, int) {}
    virtual void Error(const char*, const char*, int) {}
    virtual int AddResult(const char* text) = 0;
    virtual void Reserved1(int) {}
    virtual void Reserved2(int) {}
};

// The module's entry: non-zero for success.
using DoAutoUpdateFunction = int (*)(IUpdateConfiguration* configuration);

class CAUConfigurationBase : public IUpdateConfiguration {
public:
    // programPath empty: the running program file.
    explicit CAUConfigurationBase(const std::string& programPath = {});
    ~CAUConfigurationBase() override;

    // True when the module ran and reported success.
    bool RunAutoUpdate();

    int IsStarted() override { return m_started; }
    std::string GetVersionCheckUrl() override { return m_versionCheckUrl; }
    void GetApplication(std::string& name, std::string& programPath) override;
    void GetUsageCounterFiles(std::string& iniPath, std::string& dataPath) override;
    std::string GetInstallCfgPath() override { return m_installCfgPath; }
    std::string GetInstallationIniPath() override { return m_installationIniPath; }
    // Written when the log exists and its level is at least the given one.
    void Log(const char* context, const char* text, int level) override;
    // Logged whenever the log exists, then shown to the user: the
    // information icon for code -1, the error icon otherwise.
    void Error(const char* context, const char* text, int code) override;
    int AddResult(const char* text) override;

    const std::vector<std::string>& GetResults() const { return m_results; }
    int GetLogLevel() const { return m_logLevel; }

protected:
    int m_started = 0;
    std::string m_applicationName = "ORVEXApp";
    std::string m_programPath;
    std::vector<std::string> m_results;
    std::string m_versionCheckUrl;
    std::string m_usageIniPath;
    std::string m_usageDataPath;
    std::string m_installationIniPath;
    std::string m_installCfgPath;
    std::unique_ptr<std::ofstream> m_log;
    int m_logLevel = 0;

private:
    void WriteLogTime();
};

// The configuration of the program's own update: the application name is
// the installation's program name.
class CPakoAutoUpdate : public CAUConfigurationBase {
public:
    explicit CPakoAutoUpdate(const std::string& programPath = {});
};
