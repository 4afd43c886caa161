// The scanner factory's paths and cache, and the path history.
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/PathHistory.h"
#include "explorer/library/ScannerFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level of an in-memory tree: its children by name, each with its own
// children. Counts the scanners alive.
struct Node {
    std::vector<std::pair<std::string, Node>> children;
};

int gLiveScanners = 0;

class NodeScanner : public IScanner {
public:
    explicit NodeScanner(const Node& node) : m_node(node) { ++gLiveScanners; }
    ~NodeScanner() override { --gLiveScanners; }
    IScannerResult* GetFirst() override
    {
        m_next = 0;
        return GetNext();
    }
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override { return nullptr; }
    const Node& node() const { return m_node; }

private:
    const Node& m_node;
    size_t m_next = 0;
};

class NodeItem : public IScannerResult {
public:
    NodeItem(const std::string& name, const Node& node) : m_name(name), m_node(node) {}
    IScanner* GetSubScanner() override { return new NodeScanner(m_node); }
    const char* GetName() override { return m_name.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }

private:
    std::string m_name;
    const Node& m_node;
};

IScannerResult* NodeScanner::GetNext()
{
    if (m_next >= m_node.children.size())
        return nullptr;
    const auto& [name, child] = m_node.children[m_next++];
    return new NodeItem(name, child);
}

class Owner : public IScannerSource {
public:
    IScanner* CreateDatabaseRootScanner() override { return new NodeScanner(tree); }
    IScanner* CreateVideoDiscScanner(const std::string& folder) override
    {
        folders.push_back(folder);
        return new NodeScanner(tree);
    }
    // Events > Summer > Beach; Video > Clips
    Node tree{{{"Events", Node{{{"Summer", Node{{{"Beach", Node{}}}}}}}}, {"Video", Node{{{"Clips", Node{}}}}}}};
    std::vector<std::string> folders;
};

const Node* NodeOf(IScanner* scanner) { return scanner ? &static_cast<NodeScanner*>(scanner)->node() : nullptr; }

TEST(ExplorerScannerFactory, FileSystemPathsAreCachedAsAskedFor)
{
    CZQExplorerScannerFactory factory(nullptr);
    IScanner* drives = factory.GetScanner("fs::");
    ASSERT_NE(drives, nullptr);
    EXPECT_EQ(static_cast<Win32DirectoryScanner*>(drives)->GetPath(), kDriveListPath);
    EXPECT_EQ(factory.GetScanner("fs::"), drives);
    IScanner* bare = factory.GetScanner("fs::/tmp");
    IScanner* slashed = factory.GetScanner("fs::/tmp/");
    EXPECT_NE(bare, slashed);
    EXPECT_EQ(static_cast<Win32DirectoryScanner*>(bare)->GetPath(), "/tmp/");
    EXPECT_EQ(static_cast<Win32DirectoryScanner*>(slashed)->GetPath(), "/tmp/");
    for (const char* nothing : {"cl::/card/", "xx::/tmp", "fs:", "", "db::\n", "oa::\n", "vb::/disc", "vi::"})
        EXPECT_EQ(factory.GetScanner(nothing), nullptr) << nothing;
}

TEST(ExplorerScannerFactory, DatabaseLevelsAreReachedFromTheRootOrACachedParent)
{
    Owner owner;
    {
        CZQExplorerScannerFactory factory(&owner);
        IScanner* root = factory.GetScanner("db::\n");
        EXPECT_EQ(NodeOf(root), &owner.tree);
        EXPECT_EQ(factory.GetScanner("db::"), root);
        const Node& summer = owner.tree.children[0].second.children[0].second;
        // From the root every level needs its exact name.
        EXPECT_EQ(factory.GetScanner("db::\nevents\nSummer\n"), nullptr);
        EXPECT_EQ(NodeOf(factory.GetScanner("db::\nEvents\nSummer\n")), &summer);
        EXPECT_EQ(gLiveScanners, 2); // the root and Summer; the level between is gone
        // Below a cached parent the name may differ in case.
        EXPECT_EQ(NodeOf(factory.GetScanner("db::\nEvents\nSummer\nBEACH")), &summer.children[0].second);
        EXPECT_EQ(factory.GetScanner("db::\nNowhere\nThere\n"), nullptr);
        EXPECT_EQ(gLiveScanners, 3);
    }
    EXPECT_EQ(gLiveScanners, 0);
}

TEST(ExplorerScannerFactory, AnExactNameGoesBeforeOneThatDiffersInCase)
{
    Owner owner;
    owner.tree.children.insert(owner.tree.children.begin(), {"video", Node{}});
    CZQExplorerScannerFactory factory(&owner);
    factory.GetScanner("db::\n");
    EXPECT_EQ(NodeOf(factory.GetScanner("db::\nVideo\n")), &owner.tree.children[2].second);
    EXPECT_EQ(NodeOf(factory.GetScanner("db::\nVIDEO\n")), &owner.tree.children[0].second);
}

TEST(ExplorerScannerFactory, DiscRequestsGiveFreshScannersAndTheDisplacedOnesLiveOn)
{
    Owner owner;
    {
        CZQExplorerScannerFactory factory(&owner);
        IScanner* first = factory.GetScanner("vb::\n/media/disc\n");
        IScanner* second = factory.GetScanner("vb::\n/media/disc\n");
        EXPECT_NE(first, second);
        EXPECT_EQ(owner.folders, (std::vector<std::string>{"/media/disc", "/media/disc"}));
        // A caller may still list the first one.
        std::unique_ptr<IScannerResult> item(first->GetFirst());
        EXPECT_STREQ(item->GetName(), "Events");
        EXPECT_EQ(gLiveScanners, 2);
    }
    EXPECT_EQ(gLiveScanners, 0);
}

class Recorder : public CZQExplorerPathHistoryListener {
public:
    void OnHistoryTruncated(CZQ_Sender*) override { events += "cut "; }
    void OnHistoryPathAdded(CZQ_Sender*, const char* path) override { events += std::string("+") + path + " "; }
    void OnHistoryPositionChanged(CZQ_Sender*, int position) override
    {
        events += "@" + std::to_string(position) + " ";
    }
    std::string events;
};

std::string Paths(const CZQExplorerPathHistory& history)
{
    std::string paths;
    for (int position = history.GetCount() - 1; position >= 0; --position)
        paths += std::string(history.GetEntryAt(position)->GetDisplayPath().GetString()) +
                 (history.GetEntryAt(position) == history.GetCurrentEntry() ? "* " : " ");
    return paths;
}

TEST(ExplorerPathHistory, AddingSteppingAndCuttingTheForwardPart)
{
    CZQExplorerScannerFactory factory(nullptr);
    CZQExplorerPathHistory history(nullptr);
    Recorder recorder;
    history.AddListener(&recorder, 0);
    EXPECT_EQ(history.GetCurrentEntry(), nullptr);
    EXPECT_FALSE(history.AddPath("", &factory));
    EXPECT_FALSE(history.AddPath("fs::/a/", nullptr));
    for (const char* path : {"fs::/a/", "fs::/a", "fs::/b/", "fs::/a/"})
        history.AddPath(path, &factory);
    EXPECT_EQ(Paths(history), "fs::/a/ fs::/b/ fs::/a/* ");
    EXPECT_EQ(recorder.events, "+fs::/a/ +fs::/b/ +fs::/a/ ");
    EXPECT_FALSE(history.CanStep(true));
    EXPECT_TRUE(history.CanStep(false));
    recorder.events.clear();
    EXPECT_TRUE(history.Step(false));
    EXPECT_TRUE(history.Step(false));
    EXPECT_FALSE(history.Step(false));
    EXPECT_TRUE(history.AddPath("fs::/d/", &factory));
    EXPECT_EQ(Paths(history), "fs::/a/ fs::/d/* ");
    EXPECT_EQ(recorder.events, "@1 @2 cut +fs::/d/ ");
    EXPECT_TRUE(history.GetCurrentEntry()->IsDirectory());
    EXPECT_EQ(history.GetEntryAt(0), history.GetCurrentEntry());
}

TEST(ExplorerPathHistory, PositionsCountFromTheNewestAndFifteenAreKept)
{
    CZQExplorerScannerFactory factory(nullptr);
    CZQExplorerPathHistory history(nullptr);
    Recorder recorder;
    history.AddListener(&recorder, 4);
    for (int n = 1; n <= 16; ++n)
        history.AddPath(("fs::/" + std::to_string(n) + "/").c_str(), &factory);
    EXPECT_EQ(history.GetCount(), 15);
    EXPECT_EQ(history.GetEntryAt(14)->GetDisplayPath(), "fs::/2/");
    EXPECT_EQ(history.GetEntryAt(15), nullptr);
    EXPECT_EQ(history.GetEntryAt(-1), nullptr);
    EXPECT_EQ(recorder.events, ""); // only position changes were asked for
    EXPECT_FALSE(history.GoToPosition(0));
    EXPECT_FALSE(history.GoToPosition(15));
    EXPECT_TRUE(history.GoToPosition(14));
    EXPECT_EQ(history.GetCurrentEntry()->GetDisplayPath(), "fs::/2/");
    EXPECT_TRUE(history.Step(true));
    EXPECT_EQ(recorder.events, "@14 @13 ");
}

class AddingWhileTold : public CZQExplorerPathHistoryListener {
public:
    AddingWhileTold(CZQExplorerPathHistory& history, CZQExplorerScannerFactory& factory)
        : m_history(history), m_factory(factory)
    {
    }
    void OnHistoryPathAdded(CZQ_Sender*, const char*) override
    {
        ++calls;
        m_history.AddPath("fs::/inner/", &m_factory);
    }
    int calls = 0;

private:
    CZQExplorerPathHistory& m_history;
    CZQExplorerScannerFactory& m_factory;
};

TEST(ExplorerPathHistory, AListenerThatAddsIsNotToldAgain)
{
    CZQExplorerScannerFactory factory(nullptr);
    CZQExplorerPathHistory history(nullptr);
    AddingWhileTold listener(history, factory);
    history.AddListener(&listener, 0);
    EXPECT_TRUE(history.AddPath("fs::/outer/", &factory));
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(history.GetCount(), 2);
}

} // namespace
