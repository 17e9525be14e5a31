// A folder of output published into a folder that already holds things: the user's
// files stay the very same files, the earlier run's output goes, nothing is left beside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host/errors.h"
#include "host/files/files.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

ino_t inode(const fs::path& p) {
    struct stat s {};
    EXPECT_EQ(::lstat(p.c_str(), &s), 0) << p;
    return s.st_ino;
}

// Everything under the folder, by relative path: a file's text, "->TARGET" for a
// link, "/" for a folder, "|" for a FIFO.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            found[relative] = "->" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            found[relative] = "/";
        } else if (it->is_fifo()) {
            found[relative] = "|";
        } else {
            found[relative] = slurp(it->path());
        }
    }
    return found;
}

// The fly command's rule: numbered frames in frames/ are its own.
bool isEarlierFrame(const fs::path& p) {
    const std::string name = p.filename().string();
    return p.parent_path() == "frames" && name.starts_with("frame_") && name.ends_with(".png");
}

struct OutputFolders : testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("output-folder-test-" + std::to_string(getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path out = dir / "report";

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The earlier run's report with the user's things among it.
    void earlierReport() {
        put(out / "index.html", "earlier page");
        put(out / "frames" / "frame_000000.png", "earlier frame 0");
        put(out / "frames" / "frame_000036.png", "earlier frame 36");
        put(out / "frames" / "photo_000001.png", "the user's photo");
        put(out / "frames" / "album" / "frame_000001.png", "the user's, in a folder of theirs");
        put(out / "notes.txt", "the user's notes");
        put(out / "frame_000002.png", "the user's, outside frames/");
        fs::create_directories(out / "empty");
        fs::create_symlink("notes.txt", out / "notes.link");
        ASSERT_EQ(::mkfifo((out / "pipe").c_str(), 0600), 0);
        fs::permissions(out / "frames" / "album", fs::perms(0750));
    }

    // This run's report: a new page and one frame.
    void write(OutputFolder& folder) {
        put(folder.path() / "index.html", "new page");
        put(folder.path() / "frames" / "frame_000000.png", "new frame 0");
    }

    std::set<std::string> beside() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(OutputFolders, ReplaceTheirOwnFilesAndEarlierOutputAndKeepTheUsersAsTheyWere) {
    earlierReport();
    const ino_t notes = inode(out / "notes.txt");
    const ino_t photo = inode(out / "frames" / "photo_000001.png");
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(tree(out), (std::map<std::string, std::string>{
                             {"index.html", "new page"},
                             {"frames", "/"},
                             {"frames/frame_000000.png", "new frame 0"},
                             {"frames/photo_000001.png", "the user's photo"},
                             {"frames/album", "/"},
                             {"frames/album/frame_000001.png", "the user's, in a folder of theirs"},
                             {"notes.txt", "the user's notes"},
                             {"frame_000002.png", "the user's, outside frames/"},
                             {"empty", "/"},
                             {"notes.link", "->notes.txt"},
                             {"pipe", "|"},
                         }));
    EXPECT_EQ(inode(out / "notes.txt"), notes) << "the user's file itself, not a copy";
    EXPECT_EQ(inode(out / "frames" / "photo_000001.png"), photo);
    EXPECT_EQ(fs::status(out / "frames" / "album").permissions(), fs::perms(0750));
    EXPECT_EQ(beside(), (std::set<std::string>{"report"})) << "nothing left beside the folder";
}

// A link to the folder keeps pointing at it; the folder it names is the one written.
TEST_F(OutputFolders, WrittenThroughALinkToTheFolder) {
    const fs::path real = dir / "elsewhere";
    put(real / "notes.txt", "the user's notes");
    put(real / "frames" / "frame_000036.png", "earlier frame 36");
    fs::create_directory_symlink(real, out);
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(fs::read_symlink(out), real);
    EXPECT_EQ(tree(real), (std::map<std::string, std::string>{
                              {"index.html", "new page"},
                              {"frames", "/"},
                              {"frames/frame_000000.png", "new frame 0"},
                              {"notes.txt", "the user's notes"},
                          }));
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "elsewhere"}));
}

// A folder of ours that is a link to a folder elsewhere cannot be exchanged whole with
// the rest: the files go in one by one, through the link.
TEST_F(OutputFolders, WrittenThroughALinkedFolderOfTheirsFileByFile) {
    const fs::path frames = dir / "frames-on-another-disk";
    put(frames / "frame_000036.png", "earlier frame 36");
    put(frames / "photo_000001.png", "the user's photo");
    put(out / "index.html", "earlier page");
    fs::create_directory_symlink(frames, out / "frames");
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        folder.commit();
    }
    EXPECT_EQ(fs::read_symlink(out / "frames"), frames);
    EXPECT_EQ(tree(frames), (std::map<std::string, std::string>{
                                {"frame_000000.png", "new frame 0"},
                                {"photo_000001.png", "the user's photo"},
                            }));
    EXPECT_EQ(slurp(out / "index.html"), "new page");
    EXPECT_EQ(beside(), (std::set<std::string>{"report", "frames-on-another-disk"}));
}

// Written into the working folder (--out .), the files go in one by one: the working
// folder stays where it is, the very same folder, not one removed under the caller.
TEST_F(OutputFolders, WrittenIntoTheWorkingFolderFileByFile) {
    earlierReport();
    const ino_t folder = inode(out);
    const fs::path before = fs::current_path();
    fs::current_path(out);
    {
        OutputFolder written(".", isEarlierFrame);
        write(written);
        written.commit();
    }
    EXPECT_EQ(inode("."), folder);
    fs::current_path(before);
    EXPECT_EQ(inode(out), folder);
    EXPECT_EQ(slurp(out / "index.html"), "new page");
    EXPECT_EQ(slurp(out / "notes.txt"), "the user's notes");
    EXPECT_FALSE(fs::exists(out / "frames" / "frame_000036.png"));
    EXPECT_EQ(slurp(out / "frames" / "photo_000001.png"), "the user's photo");
    EXPECT_EQ(beside(), (std::set<std::string>{"report"}));
}

// Something of the user's where output goes stops the move before anything is moved.
TEST_F(OutputFolders, StopBeforeMovingAnythingWhereTheUsersThingsStandInTheWay) {
    earlierReport();
    fs::remove_all(out / "frames");
    put(out / "frames", "a file of the user's named frames");
    const auto before = tree(out);
    {
        OutputFolder folder(out, isEarlierFrame);
        write(folder);
        try {
            folder.commit();
            ADD_FAILURE() << "committed";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()),
                      (out / "frames").string() + ": a file stands where the folder goes; move it away and run again");
        }
    }
    EXPECT_EQ(tree(out), before);
    EXPECT_EQ(beside(), (std::set<std::string>{"report"}));
}

}  // namespace
