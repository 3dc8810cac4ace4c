// fileout in this process: what stands at the name decides how it is written, and a
// write that fails or collides leaves the folder as it was.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileout/fileout.h"
#include "tests/render/temp_dir.h"

namespace {

std::string write_text(const std::string& path, const std::string& text,
                       fileout::Links links = fileout::Links::follow)
{
    std::string error;
    return fileout::write(path, text, error, links) ? "" : error;
}

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The random bits replaced by a fixed sequence for one test.
class FixedNames {
public:
    explicit FixedNames(std::vector<std::uint64_t> bits)
    {
        sequence = std::move(bits);
        next = 0;
        saved_ = fileout::random_bits;
        fileout::random_bits = [] { return sequence[std::min(next++, sequence.size() - 1)]; };
    }
    ~FixedNames() { fileout::random_bits = saved_; }
    FixedNames(const FixedNames&) = delete;
    FixedNames& operator=(const FixedNames&) = delete;

    static std::vector<std::uint64_t> sequence;
    static std::size_t next;

private:
    std::uint64_t (*saved_)();
};
std::vector<std::uint64_t> FixedNames::sequence;
std::size_t FixedNames::next;

// The temporary names are short whatever the target's length, and differ between calls.
TEST(FileOut, TemporaryNamesAreShortHiddenAndRandom)
{
    EXPECT_EQ(fileout::temporary_name(0), ".tmp-0000000000");
    EXPECT_EQ(fileout::temporary_name(61 + 62 * 10), ".tmp-Za00000000");
    EXPECT_NE(fileout::temporary_name(fileout::random_bits()),
              fileout::temporary_name(fileout::random_bits()));
    TempDir dir;
    for (std::size_t length : {250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".png";
        SCOPED_TRACE(length);
        EXPECT_EQ(write_text(dir / name, "content"), "");
        EXPECT_EQ(file_contents(dir / name), "content");
    }
}

// Names already taken (a stale temporary file, a link planted to a file elsewhere) are
// passed over for the next; the file behind the link is never opened.
TEST(FileOut, TakenTemporaryNamesAreRetried)
{
    TempDir dir, elsewhere;
    std::ofstream(dir / fileout::temporary_name(1)) << "stale";
    std::ofstream(elsewhere / "precious") << "precious";
    std::filesystem::create_symlink(elsewhere / "precious", dir / fileout::temporary_name(2));
    {
        FixedNames names({1, 2, 3});
        EXPECT_EQ(write_text(dir / "a.png", "new"), "");
        EXPECT_EQ(FixedNames::next, 3u);
    }
    EXPECT_EQ(file_contents(dir / "a.png"), "new");
    EXPECT_EQ(file_contents(dir / fileout::temporary_name(1)), "stale");
    EXPECT_EQ(file_contents(elsewhere / "precious"), "precious");
    EXPECT_EQ(dir.files().size(), 3u);

    // Only when every try collides does it give up, and then it leaves nothing.
    FixedNames always({1});
    EXPECT_EQ(write_text(dir / "b.png", "new"),
              "cannot write " + (dir / "b.png") + ": File exists");
    EXPECT_EQ(dir.files().size(), 3u);
}

// A writer that fails, and one that ignores a failed write: no file, old content kept,
// the reason given.
TEST(FileOut, AFailedWriteLeavesTheFolderAsItWas)
{
    const struct {
        const char* what;
        fileout::Writer writer;
        const char* reason;
    } cases[] = {
        {"writer's own reason",
         [](std::FILE* f, std::string& reason) {
             std::fputs("half", f);
             reason = "encoder gave up";
             return false;
         },
         "encoder gave up"},
        {"errno of the writer",
         [](std::FILE* f, std::string&) {
             std::fputs("half", f);
             errno = ENOSPC;
             return false;
         },
         "No space left on device"},
        {"stream error ignored by the writer",
         [](std::FILE* f, std::string&) {
             std::fputs("half", f);
             std::fgetc(f); // reading a write-only stream sets its error flag
             return true;
         },
         "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ofstream(dir / "old.png") << "old";
        for (const char* name : {"new.png", "old.png"}) {
            std::string error;
            EXPECT_FALSE(fileout::write(dir / name, c.writer, error));
            EXPECT_EQ(error, "cannot write " + (dir / name) + ": " + c.reason);
        }
        EXPECT_EQ(dir.files(), std::vector<std::string>{"old.png"});
        EXPECT_EQ(file_contents(dir / "old.png"), "old");
    }
}

// An existing file keeps its mode; a new one gets the umask's.
TEST(FileOut, ModesOfOldAndNewFiles)
{
    TempDir dir;
    for (mode_t mode : {0600, 0640, 0604, 0751}) {
        SCOPED_TRACE(mode);
        const std::string path = dir / ("m" + std::to_string(mode));
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_EQ(write_text(path, "new"), "");
        EXPECT_EQ(file_contents(path), "new");
        EXPECT_EQ(mode_of(path), mode);
    }
    for (mode_t mask : {022, 027, 077}) {
        SCOPED_TRACE(mask);
        const std::string path = dir / ("u" + std::to_string(mask));
        const mode_t saved = umask(mask);
        const std::string error = write_text(path, "new");
        umask(saved);
        EXPECT_EQ(error, "");
        EXPECT_EQ(mode_of(path), 0666 & ~mask);
    }
}

// A write-protected file is refused as the kernel refuses a user other than root: the
// test drops to nobody in a child when it runs as root.
TEST(FileOut, AWriteProtectedFileIsRefused)
{
    TempDir dir;
    std::ofstream(dir / "ro.png") << "old";
    std::ofstream(dir / "rw.png") << "old";
    ASSERT_EQ(chmod((dir / "ro.png").c_str(), 0444), 0);
    ASSERT_EQ(chmod((dir / "rw.png").c_str(), 0600), 0);
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            GTEST_SKIP() << "running as root and there is no user nobody to run as";
        for (const char* name : {"", "/ro.png", "/rw.png"})
            ASSERT_EQ(chown((dir.path() + name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                setuid(nobody->pw_uid) != 0)
                _exit(3);
        }
        const std::string report =
            write_text(dir / "ro.png", "new") + "|" + write_text(dir / "rw.png", "new");
        _exit(write(out[1], report.data(), report.size()) == (ssize_t)report.size() ? 0 : 4);
    }
    close(out[1]);
    char buffer[1000];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0),
              "cannot write " + (dir / "ro.png") + ": Permission denied|");
    EXPECT_EQ(file_contents(dir / "ro.png"), "old");
    EXPECT_EQ(mode_of(dir / "ro.png"), 0444u);
    EXPECT_EQ(file_contents(dir / "rw.png"), "new");
    EXPECT_EQ(mode_of(dir / "rw.png"), 0600u);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"ro.png", "rw.png"}));
}

// A name that stands for an open descriptor is written through it, with its O_APPEND:
// the file behind it grows and is never replaced.
TEST(FileOut, ADescriptorNameIsWrittenThrough)
{
    TempDir dir;
    std::ofstream(dir / "log.txt") << "old log\n";
    const int fd = open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GT(fd, 2);
    const std::string n = std::to_string(fd);
    std::filesystem::create_symlink("/dev/fd/" + n, dir / "link-to-fd");
    std::filesystem::create_symlink("link-to-fd", dir / "link-to-link");
    std::string expected = "old log\n";
    for (const std::string& name :
         {"/dev/fd/" + n, "/proc/self/fd/" + n, "/proc/" + std::to_string(getpid()) + "/fd/" + n,
          dir / "link-to-fd", dir / "link-to-link"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write_text(name, name + "\n"), "");
        expected += name + "\n";
        EXPECT_EQ(file_contents(dir / "log.txt"), expected);
    }
    close(fd);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-fd"));
    EXPECT_EQ(dir.files().size(), 3u);
    EXPECT_EQ(write_text("/dev/fd/" + n, "x"),
              "cannot write /dev/fd/" + n + ": Bad file descriptor");
}

// What stands at the name when it is not a regular file. A pipe the user named, or a link
// of theirs to one, is written through and stays; one under a name the program made up is
// refused (opening it could wait for ever), and so is a socket, while a link there is
// replaced. The pipe's reader is opened first and without blocking, so that a wrong open
// neither waits nor is missed.
TEST(FileOut, SpecialFilesWrittenThroughOrRefused)
{
    enum Stands { fifo, link_to_fifo, socket_file };
    const struct {
        Stands stands;
        fileout::Links links;
        const char* reason; // "" when written
        const char* through_pipe;
        std::filesystem::file_type after; // what stands at the name then
    } cases[] = {
        {fifo, fileout::Links::follow, "", "picture", std::filesystem::file_type::fifo},
        {link_to_fifo, fileout::Links::follow, "", "picture", std::filesystem::file_type::symlink},
        {fifo, fileout::Links::replace, "it is a named pipe, not a regular file", "",
         std::filesystem::file_type::fifo},
        {link_to_fifo, fileout::Links::replace, "", "", std::filesystem::file_type::regular},
        {socket_file, fileout::Links::replace, "it is a socket, not a regular file", "",
         std::filesystem::file_type::socket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        TempDir dir;
        const std::string fifo_path = dir / "fifo", name = dir / "a.png";
        ASSERT_EQ(mkfifo(fifo_path.c_str(), 0600), 0);
        const int reader = open(fifo_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        int sock = -1;
        if (c.stands == fifo) {
            ASSERT_EQ(rename(fifo_path.c_str(), name.c_str()), 0);
        } else if (c.stands == link_to_fifo) {
            std::filesystem::create_symlink(fifo_path, name);
        } else {
            sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(name.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
            ASSERT_EQ(bind(sock, (const sockaddr*)&address, sizeof address), 0);
        }
        const std::vector<std::string> before = dir.files();
        EXPECT_EQ(write_text(name, "picture", c.links),
                  *c.reason == '\0' ? "" : "cannot write " + name + ": " + c.reason);
        char buffer[64];
        const ssize_t n = read(reader, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), c.through_pipe);
        EXPECT_EQ(std::filesystem::symlink_status(name).type(), c.after);
        EXPECT_EQ(dir.files(), before);
        if (c.after == std::filesystem::file_type::regular) {
            EXPECT_EQ(file_contents(name), "picture");
        }
        close(reader);
        if (sock >= 0)
            close(sock);
    }
}

// Every signal that comes from outside and would end the process, arriving while the
// temporary file is being written: the file is removed, the old one is left as it was,
// and the process dies of that signal as if it had not been caught.
TEST(FileOut, EverySignalFromOutsideRemovesTheTemporaryFile)
{
    const int signals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM,      SIGUSR1, SIGUSR2,
                           SIGSTKFLT, SIGALRM, SIGVTALRM, SIGPROF,      SIGXCPU, SIGPIPE,
                           SIGPOLL,   SIGPWR,  SIGRTMIN,  SIGRTMIN + 5, SIGRTMAX};
    for (int sig : signals) {
        SCOPED_TRACE(testing::Message() << sig << " " << strsignal(sig));
        TempDir dir;
        std::ofstream(dir / "a.png") << "old";
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit no_core = {0, 0}; // QUIT and XCPU would dump one
            setrlimit(RLIMIT_CORE, &no_core);
            std::string error;
            fileout::write(
                dir / "a.png",
                [sig](std::FILE* f, std::string&) {
                    std::fputs("half", f);
                    std::fflush(f);
                    raise(sig);
                    return true;
                },
                error);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(dir.files(), std::vector<std::string>{"a.png"});
        EXPECT_EQ(file_contents(dir / "a.png"), "old");
    }
}

// Root replacing a user's file gives the new one that user and group, as an in-place
// edit would, so the user can still read it; the mode is kept too, through a link as well.
TEST(FileOut, RootKeepsTheOwnerOfAReplacedFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not running as root: only root may give a file to another user";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "running as root, but there is no user nobody to own the file";
    const struct {
        gid_t group;
        mode_t mode;
        bool through_link;
    } cases[] = {
        {nobody->pw_gid, 0600, false},
        {0, 0640, false},
        {nobody->pw_gid, 0604, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << ", mode " << std::oct << c.mode
                                        << (c.through_link ? ", through a link" : ""));
        TempDir dir;
        const std::string path = dir / "a.png";
        std::ofstream(path) << "old";
        ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.through_link)
            std::filesystem::create_symlink(path, dir / "link.png");
        EXPECT_EQ(write_text(c.through_link ? dir / "link.png" : path, "new"), "");
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody->pw_uid);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(file_contents(path), "new");
    }
}

// A link at the name: followed for a name the user gave (the link stays), replaced for a
// name the program made up; a dangling link is replaced either way.
TEST(FileOut, LinksFollowedOrReplaced)
{
    const struct {
        fileout::Links links;
        const char* target_after;
        bool link_kept;
    } cases[] = {
        {fileout::Links::follow, "new", true},
        {fileout::Links::replace, "old", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link_kept);
        TempDir dir, elsewhere;
        std::ofstream(elsewhere / "target") << "old";
        std::filesystem::create_symlink(elsewhere / "target", dir / "a.png");
        std::filesystem::create_symlink(elsewhere / "missing", dir / "b.png");
        EXPECT_EQ(write_text(dir / "a.png", "new", c.links), "");
        EXPECT_EQ(write_text(dir / "b.png", "new", c.links), "");
        EXPECT_EQ(file_contents(elsewhere / "target"), c.target_after);
        EXPECT_EQ(file_contents(dir / "a.png"), "new");
        EXPECT_EQ(std::filesystem::is_symlink(dir / "a.png"), c.link_kept);
        EXPECT_FALSE(std::filesystem::is_symlink(dir / "b.png"));
        EXPECT_EQ(elsewhere.files(), std::vector<std::string>{"target"});
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.png", "b.png"}));
    }
}

} // namespace

// Every output's text is valid UTF-8: well-formed sequences kept, the rest read as ISO
// 8859-1 or replaced, never passed through raw.
TEST(Utf8, OnlyValidTextOut)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\xc3\x89" "cran \xe2\x82\xac \xf0\x9f\x8e\xa8", "\xc3\x89" "cran \xe2\x82\xac \xf0\x9f\x8e\xa8"},
        {"\xe9", "\xc3\xa9"},                           // ISO 8859-1
        {"\x85", "\xef\xbf\xbd"},                       // its C1 controls
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                 // an overlong '/'
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xef\xbf\xbd"},     // a surrogate
        {"\xf4\x90\x80\x80", "\xc3\xb4\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // past U+10FFFF
        {"\xe2\x82", "\xc3\xa2\xef\xbf\xbd"},           // cut short at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileout::utf8(c.in), c.out) << c.in;
}
