// A program folder whose "Bitmaps" folder is the program's skin, made the
// configuration manager's program folder while it lives: the skinned
// dialogs load their layouts from it.
#pragma once

#include "ConfigTestFixture.h"
#include "TestSupport.h"
#include "gui/controls/SkinnedControlClasses.h"

#include <filesystem>
#include <memory>

class InstalledSkin {
public:
    // With `drawn` the pictures the build draws for the skin lie among its
    // files, as in the program's own folder.
    explicit InstalledSkin(const std::filesystem::path& folder, bool drawn = false)
    {
        InitIniFileCache();
        const std::filesystem::path program = folder / "prog";
        std::filesystem::create_directories(program);
        tev::test::WriteFileText(program / "tev4", "");
        tev::test::WriteFileText(program / "Install.cfg", "[install]\nUserShareConfigAndData=0\n");
        if (drawn && std::filesystem::is_directory(tev::test::BinaryDir() + "/skin")) {
            LinkTree(tev::test::SourceDir() + "/resources/skin", program / "Bitmaps");
            LinkTree(tev::test::BinaryDir() + "/skin", program / "Bitmaps");
        } else {
            LinkSkin(tev::test::SourceDir() + "/resources/skin", program / "Bitmaps");
        }
        // The recorder's resource module lies beside the program too.
        const std::filesystem::path module = tev::test::BinaryDir() + "/app/ZQVCRRemote.so";
        if (std::filesystem::exists(module) &&
            !std::filesystem::exists(std::filesystem::symlink_status(program / module.filename())))
            std::filesystem::create_symlink(module, program / module.filename());
        m_manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        m_factory = std::make_unique<FixedConfigManFactory>(m_manager.get());
        SetConfigManFactory(m_factory.get());
        RegisterSkinnedControlClasses();
    }
    ~InstalledSkin()
    {
        SetConfigManFactory(nullptr);
        m_manager.reset();
        ShutdownIniFileCache();
    }
    InstalledSkin(const InstalledSkin&) = delete;
    InstalledSkin& operator=(const InstalledSkin&) = delete;

    // Every file of the tree linked into real folders, so that a second tree
    // adds its files beside the first's (the satellite files copied, as below).
    static void LinkTree(const std::filesystem::path& tree, const std::filesystem::path& into)
    {
        namespace fs = std::filesystem;
        fs::create_directories(into);
        for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
            const fs::path target = into / entry.path().filename();
            if (entry.path().filename() == "SatFiles")
                fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::skip_existing);
            else if (entry.is_directory())
                LinkTree(entry.path(), target);
            else if (!fs::exists(fs::symlink_status(target)))
                fs::create_symlink(entry.path(), target);
        }
    }

    // The skin's folders linked, except the satellite files the digital
    // tuner writes its channel database beside: those are copied, so that
    // no test writes into the sources.
    static void LinkSkin(const std::filesystem::path& skin, const std::filesystem::path& bitmaps)
    {
        namespace fs = std::filesystem;
        fs::create_directories(bitmaps / "default");
        for (const fs::directory_entry& entry : fs::directory_iterator(skin))
            if (entry.path().filename() != "default")
                fs::create_symlink(entry.path(), bitmaps / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(skin / "default")) {
            const fs::path target = bitmaps / "default" / entry.path().filename();
            if (entry.path().filename() == "SatFiles")
                fs::copy(entry.path(), target, fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), target);
        }
    }

private:
    std::unique_ptr<CConfigurationManager> m_manager;
    std::unique_ptr<FixedConfigManFactory> m_factory;
};
