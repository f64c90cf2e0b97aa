/*
 * Checks saveDataFile, openDataFile, savePlainText, openPlainText and normalizePlainText on real
 * files in a fresh temporary folder. Encoded files are compared byte for byte with encodeDataFile,
 * and entries() counts the folder after each save, so a temporary file left behind fails the test.
 * Saves must replace a file whole, keep its permissions, keep a symbolic link while writing its
 * target, write into a pipe, and on failure throw std::system_error naming the file while leaving
 * the previous content. openDataFile reports failure through ok, error and detail, while the plain
 * text functions throw.
 */
#include "datafile/datafile.h"
#include "platform/atomic_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vorpanel {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A string copy of the default key, passed to every encode, save and open so that they agree.
const std::string kKey(kDefaultDataFileKey);

class DataFileOnDisk : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return dir_.path(name); }

    static std::string contents(const fs::path& file) { return test::fileBytes(file); }
    static void put(const fs::path& file, const std::string& bytes) { test::putFile(file, bytes); }
    // Counts every entry in the temporary folder; tests expect exactly the files they made
    // themselves.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
    }

    test::TempDir dir_{"vorpanel-datafile"};
};

TEST_F(DataFileOnDisk, SavedFileOpens) {
    const std::string text = "Wynik: 0.00 mg/L\r\n\xA3\xF3\xB3\xE6\r\n";
    saveDataFile(path("a.zdf"), text, kKey);
    EXPECT_EQ(contents(path("a.zdf")), encodeDataFile(text, kKey));
    const auto opened = openDataFile(path("a.zdf"), kKey);
    ASSERT_TRUE(opened.ok()) << opened.detail();
    EXPECT_EQ(opened.text(), text);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(DataFileOnDisk, SaveReplacesTheWholeContentAndKeepsPermissions) {
    put(path("a.zdf"), std::string(5000, 'x'));
    ::chmod(path("a.zdf").c_str(), 0640);
    saveDataFile(path("a.zdf"), "short", kKey);
    EXPECT_EQ(contents(path("a.zdf")), encodeDataFile("short", kKey));
    EXPECT_EQ(fs::status(path("a.zdf")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(DataFileOnDisk, SaveThroughASymbolicLinkReplacesTheLinkedFile) {
    put(path("real.zdf"), "old");
    // After the save the link must still be a link, and real.zdf must hold the new text.
    fs::create_symlink(path("real.zdf"), path("link.zdf"));
    saveDataFile(path("link.zdf"), "new text", kKey);
    EXPECT_TRUE(fs::is_symlink(path("link.zdf")));
    EXPECT_EQ(openDataFile(path("real.zdf"), kKey).text(), "new text");
}

TEST_F(DataFileOnDisk, FailedSaveLeavesThePreviousFile) {
    const std::string previous = encodeDataFile("previous text\r\n", kKey);
    put(path("a.zdf"), previous);
    // A file size limit makes the write fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
    // ending the process; the old handler is put back afterwards.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 1000 bytes is far below the 100000 bytes saved, so the write fails part way.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        saveDataFile(path("a.zdf"), std::string(100000, 'x'), kKey);
    } catch (const std::system_error& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("a.zdf"), std::string::npos) << e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    // The previous encoded content must still be there, byte for byte.
    EXPECT_EQ(contents(path("a.zdf")), previous);
    EXPECT_EQ(entries(), 1u) << "the temporary file is removed";
}

TEST_F(DataFileOnDisk, SaveToAPipeWritesIntoItInsteadOfReplacingIt) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // A reader that is already there lets the save open the pipe without waiting; the text is
    // far smaller than the pipe's buffer.
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string text = "Wynik: 0.00 mg/L\r\n";
    saveDataFile(path("pipe"), text, kKey);
    // 4096 bytes leaves room for the whole encoded line in one read.
    std::string received(4096, '\0');
    const ssize_t got = ::read(reader, received.data(), received.size());
    ::close(reader);
    ASSERT_GT(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received, encodeDataFile(text, kKey));
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(DataFileOnDisk, SaveOverAFolderThrowsAndLeavesIt) {
    fs::create_directory(path("folder.zdf"));
    EXPECT_THROW(saveDataFile(path("folder.zdf"), "text", kKey), std::system_error);
    EXPECT_TRUE(fs::is_directory(path("folder.zdf")));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(DataFileOnDisk, SaveIntoAMissingFolderThrows) {
    EXPECT_THROW(saveDataFile(path("missing/a.zdf"), "text", kKey), std::system_error);
    EXPECT_THROW(savePlainText(path("missing/a.txt"), "text"), std::system_error);
}

TEST_F(DataFileOnDisk, MissingFileOrFolderIsUnreadable) {
    // A missing file and the folder itself must both report Unreadable, with the name in the
    // detail.
    for (const fs::path& p : {path("missing.zdf"), dir_.path()}) {
        const auto opened = openDataFile(p, kKey);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), DataFileError::Unreadable);
        EXPECT_NE(opened.detail().find(p.filename().string()), std::string::npos)
            << opened.detail();
    }
}

TEST_F(DataFileOnDisk, EmptyFileIsRefused) {
    put(path("empty.zdf"), "");
    EXPECT_EQ(openDataFile(path("empty.zdf"), kKey).error(), DataFileError::NoLines);
}

TEST_F(DataFileOnDisk, PlainSaveWritesTheTextAsItIs) {
    // The s literal keeps the embedded NUL, which the plain save must write unchanged.
    const std::string text = "a\r\nb\nc\0d"s;
    savePlainText(path("p.txt"), text);
    EXPECT_EQ(contents(path("p.txt")), text);
    savePlainText(path("empty.txt"), "");
    EXPECT_EQ(fs::file_size(path("empty.txt")), 0u);
}

TEST_F(DataFileOnDisk, PlainOpenNormalisesLineBreaksAndEndsAtNul) {
    // Lone CR and lone LF each become CR LF, and LF followed by CR counts as two breaks; reading
    // stops at the NUL, so "f" and the final line break are dropped.
    put(path("p.txt"), "a\rb\nc\r\nd\n\re\0f\r\n"s);
    EXPECT_EQ(openPlainText(path("p.txt")), "a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_THROW(openPlainText(path("missing.txt")), std::system_error);
}

TEST(PlainText, Normalisation) {
    // Every lone CR or LF becomes CR LF and CR LF stays one break, so "\r\r\n" gives two breaks;
    // text after a NUL is dropped, so a leading NUL gives the empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\n", "a\r\n"},
        {"a\r", "a\r\n"},
        {"a\n", "a\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\xB3\xF3\r\n\xE6"s, "\xB3\xF3\r\n\xE6"s},
        {"x\r\0\n"s, "x\r\n"},
        {"\0abc"s, ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(normalizePlainText(in), out);
    }
}

} // namespace
} // namespace vorpanel
