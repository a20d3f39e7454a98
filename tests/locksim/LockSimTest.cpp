// The encoder stand-in, loaded the way the station loads the lock library: dlopen of
// LockSDK.so from a program folder, every entry point resolved by name at each call.
//
// Most cases load a private copy of the built library from a temporary program folder: a
// copy loads as a library of its own with a fresh configuration state, whatever ran before
// in this process, and its own folder is where LockSim.ini and the default card folder lie.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The vendor's interface, written out here rather than taken from our header, so that the
// library is checked against the contract and not against itself.
using ConfigurationFn = int (*)(int);
using MakeGuestCardFn = int (*)(char *, const char *, const char *, const char *, int);
using ReadGuestCardFn = int (*)(char *, char *, char *, char *);
using CancelCardFn = int (*)(char *);

// Success is 1 and the failures used here are negative, so results must be compared with kOk. A
// plain truth test would take -101 for success as well.
constexpr int kOk = 1;
constexpr int kNoCard = -1;
constexpr int kBadCard = -3;
constexpr int kBadInput = -8;
constexpr int kNotConfigured = -100;
constexpr int kEncoderFailure = -101;

// The two default dates form a valid stay of 22 hours. Tests also pass them swapped to get a
// departure that lies before its arrival.
constexpr const char *kArrival = "2024-03-05 14:00:00";
constexpr const char *kDeparture = "2024-03-06 12:00:00";

fs::path builtLibrary()
{
    // On Linux /proc/self/exe links to the running test binary, so the library is found next to it
    // whatever the current directory is.
    return fs::read_symlink("/proc/self/exe").parent_path() / "LockSDK.so";
}

std::string slurp(const fs::path &p)
{
    // A file that is missing or cannot be opened gives an empty string, the same as an empty file.
    // Where the difference matters the tests ask fs::exists.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path &p, const std::string &text)
{
    // The old content is replaced. The folder must exist already, because a failed open goes
    // unreported here; the stream closes on return, so the library sees the whole text at its next
    // call.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A 65-byte buffer followed by a guard; it starts filled with a pattern that is not text.
struct Buffer
{
    // 65 bytes hold 64 characters and the terminating zero. The 16 guard bytes behind them catch a
    // library that writes past the end.
    static constexpr std::size_t kSize = 65, kGuard = 16;
    unsigned char bytes[kSize + kGuard];

    Buffer()
    {
        // Neither fill value is zero, so text() finds no terminator until the library has written
        // one, and the two values differ so that body and guard can be told apart.
        std::memset(bytes, 0x5A, kSize);
        std::memset(bytes + kSize, 0xA5, kGuard);
    }
    char *get() { return reinterpret_cast<char *>(bytes); }
    bool guardIntact() const
    {
        for (std::size_t i = kSize; i < kSize + kGuard; ++i)
            if (bytes[i] != 0xA5)
                return false;
        return true;
    }
    // Stricter than an empty text: a refused call that stored just a terminating zero would
    // already fail this check, because byte 0 would no longer be 0x5A.
    bool untouched() const
    {
        for (std::size_t i = 0; i < kSize; ++i)
            if (bytes[i] != 0x5A)
                return false;
        return guardIntact();
    }
    std::string text() const
    {
        // The search stops at the 65 bytes the library may use. Without a zero there, the marker
        // text makes a comparison fail with a readable message instead of running on through
        // memory.
        const void *zero = std::memchr(bytes, 0, kSize);
        if (!zero)
            return "<not terminated>";
        // The distance to the zero is the length: with the zero at index 8 the text is bytes 0 to
        // 7, a card number of 8 characters.
        return std::string(reinterpret_cast<const char *>(bytes),
                           static_cast<const unsigned char *>(zero) - bytes);
    }
};

// What one read left behind, copied out of the buffers so that it outlives them. The member order
// must match the braced list in Encoder::read(), which fills it by position.
struct ReadResult
{
    int rc;
    std::string card, lock, arrival, departure;
    // untouched also covers the guards, so it implies guardsIntact. A successful read can have the
    // second without the first.
    bool guardsIntact, untouched;
};

// One loaded copy of the library.
class Encoder
{
public:
    // RTLD_NOW makes unresolved symbols fail here and not at a later call. RTLD_LOCAL keeps the
    // symbols of this copy out of the lookup of libraries loaded later, so that two copies can
    // work side by side.
    explicit Encoder(const fs::path &library) : m_handle(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // A constructor cannot leave through an ASSERT macro, so the failure is recorded and the
        // object lives on with a null handle; entry() then throws at the first call.
        if (!m_handle)
            ADD_FAILURE() << "dlopen " << library << ": " << dlerror();
    }
    ~Encoder()
    {
        // Gives back the one reference the constructor took. After a failed load there is nothing
        // to close.
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // Looks the name up at each call and casts it to the type the caller names. Nothing checks
    // that type against the library, so F has to match the vendor's signature exactly.
    template<class F> F entry(const char *name) const
    {
        // A failed load and a missing symbol both end in a null pointer and in the same exception,
        // which GoogleTest reports as a failure of the running test.
        void *p = m_handle ? dlsym(m_handle, name) : nullptr;
        if (!p)
            throw std::runtime_error(std::string("entry point missing: ") + name);
        return reinterpret_cast<F>(p);
    }

    // Lock type 5 is the one these tests expect to be accepted; type 7 is expected to be refused.
    int configure(int lockType = 5) const { return entry<ConfigurationFn>("TP_Configuration")(lockType); }
    // Passes the raw pointers through unchanged, so that tests can hand over null pointers and
    // text without a terminator, which the overload below cannot express.
    int make(char *card, const char *lock, const char *arrival, const char *departure, int options = 0) const
    {
        return entry<MakeGuestCardFn>("TP_MakeGuestCard")(card, lock, arrival, departure, options);
    }
    int make(Buffer &card, const std::string &lock, const char *arrival = kArrival,
             const char *departure = kDeparture) const
    {
        return make(card.get(), lock.c_str(), arrival, departure);
    }
    int read(char *card, char *lock, char *arrival, char *departure) const
    {
        return entry<ReadGuestCardFn>("TP_ReadGuestCard")(card, lock, arrival, departure);
    }
    ReadResult read() const
    {
        // Fresh buffers at every call: what was read before cannot be mistaken for a result of
        // this read, and untouched speaks about this call alone.
        Buffer card, lock, arrival, departure;
        int rc = read(card.get(), lock.get(), arrival.get(), departure.get());
        return {rc,
                card.text(),
                lock.text(),
                arrival.text(),
                departure.text(),
                card.guardIntact() && lock.guardIntact() && arrival.guardIntact() && departure.guardIntact(),
                card.untouched() && lock.untouched() && arrival.untouched() && departure.untouched()};
    }
    // The buffer is an output: a successful erase puts the number of the erased card into it.
    int cancel(char *card) const { return entry<CancelCardFn>("TP_CancelCard")(card); }

private:
    // Owned by this object; null when the load failed.
    void *m_handle;
};

// Gives each test a folder tree of its own and points the library at it through environment
// variables. These belong to the whole process, so they must be set before the library reads them
// and put back afterwards.
class LockSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before setenv below replaces it. The text is copied, because the pointer from
        // getenv need not stay valid after the variable changes.
        if (const char *old = std::getenv("LOCKSIM_DIR"))
            m_oldDir = old;
        // mkdtemp writes the generated name over the X characters, which is why this is a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/locksim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        program = m_root / "program";
        // Just a path so far: the folder is left for the library to create. A test that puts a
        // file there before the first written card has to create it itself.
        cards = m_root / "cards";
        fs::create_directories(program);
        fs::copy_file(builtLibrary(), program / "LockSDK.so");
        setenv("LOCKSIM_DIR", cards.c_str(), 1);
        // Encoder 00: card numbers are the serial alone.
        setenv("LOCKSIM_ENCODER_ID", "0", 1);
    }
    // Runs after the locals of the test body are gone, so the Encoder objects have closed their
    // copies before the folder is removed.
    void TearDown() override
    {
        unsetenv("LOCKSIM_ENCODER_ID");
        // A variable that was unset goes back to unset and not to an empty value, which other code
        // could read differently.
        if (m_oldDir)
            setenv("LOCKSIM_DIR", m_oldDir->c_str(), 1);
        else
            unsetenv("LOCKSIM_DIR");
        // With an error code a file that cannot be deleted does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path library() const { return program / "LockSDK.so"; }
    // Plants a result code for the next library call, which takes the file away as it uses it. The
    // card folder must exist, or nothing is written.
    void injectNext(const std::string &text) const { spit(cards / "next_result", text); }

    fs::path program, cards;

private:
    fs::path m_root;
    // Empty when LOCKSIM_DIR was not set at all, which is different from set to an empty text.
    std::optional<std::string> m_oldDir;
};

TEST_F(LockSimTest, BuiltLibraryInTheProgramFolderOffersTheFourEntryPoints)
{
    // Loads the built file itself and not the copy. LOCKSIM_DIR still sends its cards to the
    // temporary folder.
    Encoder encoder(builtLibrary());
    // void * is enough to ask whether a name exists; entry() throws if it does not, and the loop
    // goes on to report the remaining names.
    for (const char *name : {"TP_Configuration", "TP_MakeGuestCard", "TP_ReadGuestCard", "TP_CancelCard"})
        EXPECT_NO_THROW(encoder.entry<void *>(name)) << name;
    ASSERT_EQ(encoder.configure(5), kOk);
    Buffer card;
    ASSERT_EQ(encoder.make(card, "101"), kOk);
    EXPECT_TRUE(fs::exists(cards / "card.txt"));
    EXPECT_EQ(encoder.read().lock, "101");
    EXPECT_EQ(encoder.cancel(card.get()), kOk);
}

TEST_F(LockSimTest, CardCallsFailUntilTheLockSystemIsConfigured)
{
    Encoder encoder(library());
    Buffer card;
    // Valid arguments, so the missing configuration is the one reason left for a refusal.
    EXPECT_EQ(encoder.make(card, "101"), kNotConfigured);
    EXPECT_EQ(encoder.read().rc, kNotConfigured);
    EXPECT_EQ(encoder.cancel(card.get()), kNotConfigured);
    // The write and the erase were given the same buffer, so one check covers both.
    EXPECT_TRUE(card.untouched());
    EXPECT_FALSE(fs::exists(cards / "card.txt"));

    // Another lock system is refused and leaves the library unconfigured.
    EXPECT_EQ(encoder.configure(7), kBadInput);
    EXPECT_EQ(encoder.make(card, "101"), kNotConfigured);
    // No counter file means that the refused writes did not reserve any serials either.
    EXPECT_FALSE(fs::exists(cards / "counter"));

    EXPECT_EQ(encoder.configure(5), kOk);
    EXPECT_EQ(encoder.make(card, "101"), kOk);
}

TEST_F(LockSimTest, WriteReadEraseRoundTrip)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);

    Buffer card;
    ASSERT_EQ(encoder.make(card, "01-101"), kOk);
    EXPECT_TRUE(card.guardIntact());
    const std::string number = card.text();
    EXPECT_EQ(number, "00000001"); // 8 characters: the station keeps and compares all of them

    const std::string file = slurp(cards / "card.txt");
    // The lines are looked for one by one, so their order is left open. For written= the key alone
    // is compared and the value may differ from run to run.
    for (const std::string line : {"card=00000001\n", "lock=01-101\n", "arrival=2024-03-05 14:00:00\n",
                                   "departure=2024-03-06 12:00:00\n", "written="})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;

    ReadResult r = encoder.read();
    EXPECT_EQ(r.rc, kOk);
    EXPECT_EQ(r.card, number);
    EXPECT_EQ(r.lock, "01-101");
    EXPECT_EQ(r.arrival, kArrival);
    EXPECT_EQ(r.departure, kDeparture);
    EXPECT_TRUE(r.guardsIntact);

    // A separate buffer, so that the number in it can come from the erase alone and not from the
    // write before.
    Buffer erased;
    EXPECT_EQ(encoder.cancel(erased.get()), kOk);
    EXPECT_EQ(erased.text(), number);
    EXPECT_TRUE(erased.guardIntact());
    EXPECT_FALSE(fs::exists(cards / "card.txt"));

    // Nothing on the encoder now.
    r = encoder.read();
    EXPECT_EQ(r.rc, kNoCard);
    // "No card" must leave all four buffers as they were, without even an empty string in them.
    EXPECT_TRUE(r.untouched);
    Buffer again;
    EXPECT_EQ(encoder.cancel(again.get()), kNoCard);
    EXPECT_TRUE(again.untouched());
}

TEST_F(LockSimTest, RewritingTheCardOnTheEncoderGivesItANewNumber)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer first, second;
    ASSERT_EQ(encoder.make(first, "101"), kOk);
    // Writes over the first card without erasing it. The second card differs in lock, arrival and
    // departure, so a field left over from the first would show in the read below.
    ASSERT_EQ(encoder.make(second, "205", "2024-03-07 10:30:00", "2024-03-09 11:00:00"), kOk);
    EXPECT_NE(first.text(), second.text());

    ReadResult r = encoder.read();
    EXPECT_EQ(r.card, second.text());
    EXPECT_EQ(r.lock, "205");
    EXPECT_EQ(r.arrival, "2024-03-07 10:30:00");
    EXPECT_EQ(r.departure, "2024-03-09 11:00:00");
}

// The numbers in issued.log, each once, and whether one came twice.
std::set<std::string> issuedNumbers(const fs::path &log, bool &twice)
{
    std::set<std::string> numbers;
    // An output of this function: reset here, so the caller's earlier value does not count.
    twice = false;
    std::istringstream lines(slurp(log));
    // The number is the text before the first tab; a line without a tab counts as a whole. The
    // insert must stay on the left of the ||, because once a repeat is found the right operand
    // decides nothing, and in the other order later numbers would no longer be collected.
    for (std::string line; std::getline(lines, line);)
        twice = !numbers.insert(line.substr(0, line.find('\t'))).second || twice;
    return numbers;
}

TEST_F(LockSimTest, SerialsAreReservedInBlocksAndTheCounterIsWrittenOncePerBlock)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer card;
    for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(encoder.make(card, "101"), kOk);
        char expected[16];
        // Encoder 00 followed by a serial of six digits looks like one number padded to eight:
        // card 1 is 00000001 and card 100 is 00000100.
        std::snprintf(expected, sizeof expected, "%08d", i);
        ASSERT_EQ(card.text(), expected);
        // The whole block is reserved by the first card of it.
        ASSERT_EQ(slurp(cards / "counter"), "100\n") << "card " << i;
    }
    // Card 101 finds the block 1 to 100 used up and reserves 101 to 200, so the mark in the file
    // moves to 200.
    ASSERT_EQ(encoder.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00000101");
    EXPECT_EQ(slurp(cards / "counter"), "200\n");

    // A counter put back (an encoder restored, a file copied over) is followed, not the block.
    spit(cards / "counter", "7\n");
    // 7 lies below the end of the block in hand, 200, so that block is given up and 8 to 107 is
    // reserved. The next number is 8 and not 102.
    ASSERT_EQ(encoder.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00000008");
    EXPECT_EQ(slurp(cards / "counter"), "107\n");

    // A mark above the block is another station's reservation after it: the block stays.
    spit(cards / "counter", "999950\n");
    // 999950 lies above 107, so the block 8 to 107 goes on with 9 and the file is left alone.
    ASSERT_EQ(encoder.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00000009");
    EXPECT_EQ(slurp(cards / "counter"), "999950\n");

    // The last block before the serials run out is cut short; then they start again at 1.
    fs::copy_file(builtLibrary(), program / "LockSDK-second.so");
    // A second file name gives a second library with a state of its own. Loading the first path
    // again would give the same library, which still holds its block.
    Encoder next(program / "LockSDK-second.so");
    ASSERT_EQ(next.configure(), kOk);
    // A full block would run from 999951 to 1000050, past the six digits, so it ends at 999999 and
    // holds 49 numbers.
    ASSERT_EQ(next.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00999951");
    EXPECT_EQ(slurp(cards / "counter"), "999999\n");
    // Uses up the other 48 numbers of the short block, so that the card after the loop has to
    // start again.
    for (int i = 999952; i <= 999999; ++i)
        ASSERT_EQ(next.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00999999");
    ASSERT_EQ(next.make(card, "101"), kOk);
    EXPECT_EQ(card.text(), "00000001");
    // The restart reserves an ordinary block, 1 to 100.
    EXPECT_EQ(slurp(cards / "counter"), "100\n");
}

TEST_F(LockSimTest, StationsOnOneFolderAndAStationKilledMidBlockNeverShareANumber)
{
    // A station killed while it holds most of a block unused: no close, no flush of its own.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test: it would go on to run the checks below and
    // TearDown, deleting the folder under the parent. It therefore ends by _exit or by the signal.
    if (pid == 0) {
        Encoder killed(library());
        Buffer card;
        if (killed.configure() != kOk || killed.make(card, "101") != kOk || killed.make(card, "102") != kOk)
            _exit(2);
        // SIGKILL cannot be caught, so no destructor, dlclose or stream flush runs. Serials 1 and
        // 2 are used by now and 3 to 100 are reserved but lost.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that failed to write left with status 2 and is found here, since it was not ended by
    // a signal.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next start continues after what the killed one reserved.
    Encoder first(library());
    ASSERT_EQ(first.configure(), kOk);
    Buffer a;
    ASSERT_EQ(first.make(a, "103"), kOk);
    // The serials 3 to 100 are skipped and not handed out again: a gap is accepted, a repeated
    // number is not.
    EXPECT_EQ(a.text(), "00000101");

    // A second station (its own load of the library) on the same folder reserves after the
    // first one's block, and the two take turns from their own blocks.
    fs::copy_file(builtLibrary(), program / "LockSDK-second.so");
    Encoder second(program / "LockSDK-second.so");
    ASSERT_EQ(second.configure(), kOk);
    // The killed child could not hand its numbers back, so its two cards are listed here by the
    // values they must have had.
    std::vector<std::string> given{"00000001", "00000002", a.text()};
    // 150 rounds take both stations past the end of a block. The first uses up 101 to 200 and
    // reserves again in round 100, the second uses up 201 to 300 and reserves again in round 101.
    for (int i = 0; i < 150; ++i) {
        Buffer b, c;
        ASSERT_EQ(second.make(b, "201"), kOk);
        ASSERT_EQ(first.make(c, "104"), kOk);
        given.push_back(b.text());
        given.push_back(c.text());
    }
    // Entries 0 to 2 were there before the loop, so 3 and 4 are the two cards of its first round,
    // one from each station's own block.
    EXPECT_EQ(given[3], "00000201");
    EXPECT_EQ(given[4], "00000102");

    bool twice = false;
    const std::set<std::string> issued = issuedNumbers(cards / "issued.log", twice);
    EXPECT_FALSE(twice);
    // The sets show that the record and the returned numbers agree. The size check adds that none
    // of the 303 returned numbers is repeated, which a set alone would hide.
    EXPECT_EQ(issued, std::set<std::string>(given.begin(), given.end()));
    EXPECT_EQ(issued.size(), given.size());
}

TEST_F(LockSimTest, StationsWritingAtOnceNeverShareACardNumber)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    // This process holds a block before the stations start: a forked child takes none of it.
    Buffer own;
    // Takes serial 1 and leaves 2 to 100 in this process. The fork copies that memory into four
    // children; if they used it, each would issue 2.
    ASSERT_EQ(encoder.make(own, "99"), kOk);
    constexpr int kStations = 4, kCardsEach = 25;

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::vector<pid_t> children;
    for (int s = 0; s < kStations; ++s) {
        // The children share the loaded library and its configuration by inheritance, so they do
        // not call configure themselves.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            for (int i = 0; i < kCardsEach; ++i) {
                char card[65];
                std::string lock = std::to_string(100 + s);
                char line[16];
                int rc = encoder.make(card, lock.c_str(), kArrival, kDeparture);
                // A number and its line break take 9 of the 16 bytes. A failure is sent as a line
                // such as "rc -101", whose 7 characters fail the length check in the parent.
                int n = rc == kOk ? std::snprintf(line, sizeof line, "%s\n", card)
                                  : std::snprintf(line, sizeof line, "rc %d\n", rc);
                // The stations share one pipe. POSIX keeps writes this short in one piece, so
                // lines from different children do not mix.
                if (write(pipeFds[1], line, static_cast<std::size_t>(n)) != n)
                    _exit(2);
            }
            // Leaves without the clean-up of the test, which would remove the folder while the
            // other stations still write.
            _exit(0);
        }
        children.push_back(pid);
    }
    // Must come before the reading: while the parent itself holds a write end, read would wait for
    // more data and the loop would not end.
    close(pipeFds[1]);
    std::string all;
    char chunk[512];
    // Empties the pipe before waiting for the children, so that none of them can block on a full
    // pipe. It ends when the last child has closed its write end.
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        all.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Starts with the parent's own card, so a child that issued the same number would make the set
    // one too small.
    std::set<std::string> numbers{own.text()};
    std::istringstream lines(all);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(line.size(), 8u) << line;
        numbers.insert(line);
    }
    EXPECT_EQ(count, kStations * kCardsEach);
    // One card of the parent and 4 times 25 from the stations make 101 different numbers.
    EXPECT_EQ(numbers.size(), 1u + kStations * kCardsEach);

    // The record holds every card once, in whole lines.
    bool twice = false;
    EXPECT_EQ(issuedNumbers(cards / "issued.log", twice), numbers);
    EXPECT_FALSE(twice);
    std::istringstream record(slurp(cards / "issued.log"));
    std::string text, lastLine;
    // lastLine is set after the check of each line, so after the loop it holds the final record
    // and not the empty text of the failed getline.
    for (; std::getline(record, text); lastLine = text)
        EXPECT_NE(text.find(std::string("\t") + kArrival + "\t" + kDeparture), std::string::npos) << text;

    // The number and the card were taken in one step: the card on the encoder is the last one.
    ReadResult r = encoder.read();
    EXPECT_EQ(r.rc, kOk);
    // If a station took its number and wrote its card in separate steps, another could come
    // between them and the final record would name a different card.
    EXPECT_EQ(r.card, lastLine.substr(0, lastLine.find('\t')));
}

TEST_F(LockSimTest, EveryCardWrittenIsRecordedAndNoOther)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer a, refused, injected, b;
    ASSERT_EQ(encoder.make(a, "01001"), kOk);
    // The dates are swapped, so this is a refused write. Like the injected failure below, it must
    // leave no record and use no serial.
    EXPECT_EQ(encoder.make(refused, "01002", kDeparture, kArrival), kBadInput);
    injectNext("-3");
    EXPECT_EQ(encoder.make(injected, "01003"), kBadCard);
    ASSERT_EQ(encoder.make(b, "S 7", "2024-03-07 10:30:00", "2024-03-09 11:00:00"), kOk);
    // The second good card has serial 2 directly after 1, and the whole file is compared, so a
    // record of either failed write would show. A blank inside a lock number is kept as it is.
    EXPECT_EQ(slurp(cards / "issued.log"), "00000001\t01001\t" + std::string(kArrival) + "\t" + kDeparture +
                                               "\n00000002\tS 7\t2024-03-07 10:30:00\t2024-03-09 11:00:00\n");

    // A record that cannot be written fails the write; the card on the encoder stays as it was.
    fs::remove(cards / "issued.log");
    // A folder under the name of the record cannot be opened for writing, whatever rights the test
    // runs with.
    fs::create_directory(cards / "issued.log");
    Buffer c;
    EXPECT_EQ(encoder.make(c, "01004"), kEncoderFailure);
    EXPECT_TRUE(c.untouched());
    EXPECT_EQ(encoder.read().card, b.text());
    // The failed write must not leave its temporary card file behind either.
    EXPECT_FALSE(fs::exists(cards / "card.txt.tmp"));
}

TEST_F(LockSimTest, WriteRefusesBadArgumentsAndKeepsTheCardOnTheEncoder)
{
    // One character more than the 64 that fit in front of the terminator.
    const std::string tooLong(65, '7');
    // Each row spoils one thing and keeps the other arguments valid, so a refusal can be traced to
    // it.
    struct Case
    {
        const char *what;
        std::string lock;
        const char *arrival, *departure;
    } cases[] = {
        {"empty lock number", "", kArrival, kDeparture},
        {"lock number with a line break", "10\n1", kArrival, kDeparture},
        {"lock number longer than a buffer", tooLong, kArrival, kDeparture},
        {"empty arrival", "101", "", kDeparture},
        {"arrival without seconds", "101", "2024-03-05 14:00", kDeparture},
        {"arrival without leading zeros", "101", "2024-3-5 14:00:00", kDeparture},
        {"arrival with a T", "101", "2024-03-05T14:00:00", kDeparture},
        {"arrival day first", "101", "05.03.2024 14:00:00", kDeparture},
        {"arrival with letters", "101", "2024-O3-05 14:00:00", kDeparture},
        {"departure on no calendar day", "101", kArrival, "2024-04-31 12:00:00"},
        {"departure in month 13", "101", kArrival, "2024-13-01 12:00:00"},
        {"departure on 29 February of a common year", "101", "2023-02-27 12:00:00", "2023-02-29 12:00:00"},
        {"departure at hour 24", "101", kArrival, "2024-03-06 24:00:00"},
        {"departure at minute 60", "101", kArrival, "2024-03-06 12:60:00"},
        {"departure with a trailing blank", "101", kArrival, "2024-03-06 12:00:00 "},
        {"departure before arrival", "101", kDeparture, kArrival},
        {"departure one second before arrival", "101", "2024-03-05 14:00:00", "2024-03-05 13:59:59"},
        {"departure equal to arrival", "101", kArrival, kArrival},
    };

    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer first;
    // Puts a known card on the encoder, so that the loop can show that it survives each refusal.
    ASSERT_EQ(encoder.make(first, "300"), kOk);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Buffer card;
        EXPECT_EQ(encoder.make(card, c.lock, c.arrival, c.departure), kBadInput);
        EXPECT_TRUE(card.untouched());
        // Read back after every row and not once at the end, so that the trace names the row that
        // damaged the card.
        ReadResult r = encoder.read();
        EXPECT_EQ(r.card, "00000001");
        EXPECT_EQ(r.lock, "300");
    }

    // No number was used up by the refused writes; a leap day is a day.
    Buffer next;
    // 2024 has a 29 February while 2023, in the table above, has none. Serial 2 shows that the 18
    // refusals used no number.
    EXPECT_EQ(encoder.make(next, "301", "2024-02-28 12:00:00", "2024-02-29 12:00:00"), kOk);
    EXPECT_EQ(next.text(), "00000002");
}

TEST_F(LockSimTest, MissingBuffersAreRefusedWithoutTouchingTheCard)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer first;
    ASSERT_EQ(encoder.make(first, "300"), kOk);

    Buffer a, b, c, d;
    // The calls are stored and not run here, so that each one runs inside its own trace below.
    // They share the four buffers by reference.
    const std::vector<std::pair<const char *, std::function<int()>>> calls = {
        {"make, no card buffer", [&] { return encoder.make(nullptr, "1", kArrival, kDeparture); }},
        {"make, no lock", [&] { return encoder.make(a.get(), nullptr, kArrival, kDeparture); }},
        {"make, no arrival", [&] { return encoder.make(a.get(), "1", nullptr, kDeparture); }},
        {"make, no departure", [&] { return encoder.make(a.get(), "1", kArrival, nullptr); }},
        {"read, no card buffer", [&] { return encoder.read(nullptr, b.get(), c.get(), d.get()); }},
        {"read, no lock buffer", [&] { return encoder.read(a.get(), nullptr, c.get(), d.get()); }},
        {"read, no arrival buffer", [&] { return encoder.read(a.get(), b.get(), nullptr, d.get()); }},
        {"read, no departure buffer", [&] { return encoder.read(a.get(), b.get(), c.get(), nullptr); }},
        {"cancel, no card buffer", [&] { return encoder.cancel(nullptr); }},
    };
    for (const auto &[what, call] : calls) {
        SCOPED_TRACE(what);
        EXPECT_EQ(call(), kBadInput);
        // The buffers that were supplied must stay unchanged too: the library has to check all
        // pointers before it writes through one of them.
        EXPECT_TRUE(a.untouched() && b.untouched() && c.untouched() && d.untouched());
        EXPECT_EQ(encoder.read().card, "00000001");
    }
}

TEST_F(LockSimTest, LongestLockNumberFillsTheBufferExactly)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    // 64 characters plus the terminator fill all 65 bytes, the longest lock number that can be
    // returned.
    const std::string longest(64, '9');
    Buffer card;
    ASSERT_EQ(encoder.make(card, longest), kOk);

    Buffer c, lock, arrival, departure;
    ASSERT_EQ(encoder.read(c.get(), lock.get(), arrival.get(), departure.get()), kOk);
    EXPECT_EQ(lock.text(), longest);
    // The terminator sits in the last byte, index 64. One byte further would already be the guard.
    EXPECT_EQ(lock.bytes[64], 0);
    EXPECT_TRUE(c.guardIntact() && lock.guardIntact() && arrival.guardIntact() && departure.guardIntact());

    // A lock number that is not terminated within 65 bytes is not read past them.
    Buffer unterminated;
    // All 65 bytes are nines, so there is no terminator within the length of a buffer.
    std::memset(unterminated.bytes, '9', Buffer::kSize); // guard bytes follow, then nothing
    Buffer out;
    EXPECT_EQ(encoder.make(out.get(), unterminated.get(), kArrival, kDeparture), kBadInput);
}

TEST_F(LockSimTest, CardThatHoldsNoGuestCardIsABadCard)
{
    // A complete card, used to show that the file form itself is accepted before the spoiled ones
    // are tried.
    const std::string complete = "card=00000007\nlock=101\narrival=2024-03-05 14:00:00\n"
                                 "departure=2024-03-06 12:00:00\n";
    struct Case
    {
        const char *what;
        std::string content;
    } cases[] = {
        {"blank card", ""},
        {"no key lines", "just noise\n"},
        {"no departure", "card=00000007\nlock=101\narrival=2024-03-05 14:00:00\n"},
        {"empty card number", "card=\nlock=101\narrival=2024-03-05 14:00:00\ndeparture=2024-03-06 12:00:00\n"},
        {"malformed date", "card=00000007\nlock=101\narrival=2024-03-05\ndeparture=2024-03-06 12:00:00\n"},
        {"lock number too long for the buffer", "card=00000007\nlock=" + std::string(65, '1')
                                                    + "\narrival=2024-03-05 14:00:00\ndeparture=2024-03-06 12:00:00\n"},
    };

    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    // No card has been written yet, so the folder does not exist and spit could not create the
    // file.
    fs::create_directories(cards);

    // The file form other tools put on the encoder is read as it stands, CR LF included.
    spit(cards / "card.txt", "card=00000007\r\nlock=101\r\narrival=2024-03-05 14:00:00\r\n"
                             "departure=2024-03-06 12:00:00\r\n");
    // If the CR were kept, the lock number would be "101" followed by a carriage return and this
    // comparison would fail.
    EXPECT_EQ(encoder.read().lock, "101");
    spit(cards / "card.txt", complete);
    EXPECT_EQ(encoder.read().card, "00000007");

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        spit(cards / "card.txt", c.content);
        // Reading and erasing have to judge the card alike: both refuse it and leave their buffers
        // unchanged.
        ReadResult r = encoder.read();
        EXPECT_EQ(r.rc, kBadCard);
        EXPECT_TRUE(r.untouched);
        Buffer erased;
        EXPECT_EQ(encoder.cancel(erased.get()), kBadCard);
        EXPECT_TRUE(erased.untouched());
        // A refused erase leaves the file in place, whatever it holds.
        EXPECT_TRUE(fs::exists(cards / "card.txt"));
    }

    // Such a card can be written again.
    Buffer card;
    // Writing does not need a readable card: the one left by the last row still has the lock
    // number of 65 characters.
    EXPECT_EQ(encoder.make(card, "101"), kOk);
    EXPECT_EQ(encoder.read().rc, kOk);
}

TEST_F(LockSimTest, InjectedResultEndsTheNextCallAndOnlyThatCall)
{
    // One row for each entry point, and two more for the write and the erase, with the code to
    // plant and the call that must return it.
    struct Case
    {
        const char *what;
        int code;
        std::function<int(const Encoder &, Buffer &)> call;
    } cases[] = {
        {"configuration", -4, [](const Encoder &e, Buffer &) { return e.configure(); }},
        {"write", -3, [](const Encoder &e, Buffer &b) { return e.make(b, "999", "2025-01-01 10:00:00", "2025-01-02 10:00:00"); }},
        {"write reported as done", 1, [](const Encoder &e, Buffer &b) { return e.make(b, "999"); }},
        {"read", -5, [](const Encoder &e, Buffer &b) {
             Buffer l, a, d;
             return e.read(b.get(), l.get(), a.get(), d.get());
         }},
        {"erase", -2, [](const Encoder &e, Buffer &b) { return e.cancel(b.get()); }},
        {"unknown code", 12345, [](const Encoder &e, Buffer &b) { return e.cancel(b.get()); }},
    };

    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer first;
    ASSERT_EQ(encoder.make(first, "300"), kOk);
    // Taken once before the loop. Since no injected call may change anything, the same two texts
    // hold for every row.
    const std::string cardFile = slurp(cards / "card.txt"), counter = slurp(cards / "counter");

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Here the code is followed by a line break, in other tests it is not; both forms must be
        // read.
        injectNext(std::to_string(c.code) + "\n");
        Buffer out;
        // The code comes back as planted, even 12345, which has no meaning here, and even 1 for a
        // write that did not take place.
        EXPECT_EQ(c.call(encoder, out), c.code);
        EXPECT_FALSE(fs::exists(cards / "next_result"));
        // An injected success fills no buffer either, so a result of 1 does not promise a card
        // number here.
        EXPECT_TRUE(out.untouched());
        EXPECT_EQ(slurp(cards / "card.txt"), cardFile);
        EXPECT_EQ(slurp(cards / "counter"), counter);
        // The call after it works again.
        EXPECT_EQ(encoder.read().card, "00000001");
    }

    // Content that is no result code is dropped and the call runs as usual.
    injectNext("busy");
    Buffer card;
    // "busy" is no number, so the write is carried out, and the file is still removed so that it
    // cannot affect a later call.
    EXPECT_EQ(encoder.make(card, "301"), kOk);
    EXPECT_FALSE(fs::exists(cards / "next_result"));
}

TEST_F(LockSimTest, InjectedResultComesBeforeEverythingElseAndChangesNoState)
{
    Encoder encoder(library());
    // No call has created the folder yet, and injectNext needs it.
    fs::create_directories(cards);
    // Before configuration the injected code, not "not configured", is returned.
    injectNext("-5");
    Buffer card;
    EXPECT_EQ(encoder.make(card, "101"), -5);
    // An injected success does not configure the library.
    injectNext("1");
    // The injected 1 looks just like a real success. The write after it tells them apart, because
    // the library is still not configured.
    EXPECT_EQ(encoder.configure(), kOk);
    EXPECT_EQ(encoder.make(card, "101"), kNotConfigured);
}

TEST_F(LockSimTest, CardFolderComesFromEnvironmentThenSettingsFileThenLibraryFolder)
{
    // The fixture sets this variable. It has to go, or it would hide the two other places the
    // folder can come from.
    unsetenv("LOCKSIM_DIR");
    Buffer card;
    {
        // The braces close this load of the library before the next block changes the settings.
        Encoder encoder(library());
        ASSERT_EQ(encoder.configure(), kOk);
        ASSERT_EQ(encoder.make(card, "1"), kOk);
        EXPECT_TRUE(fs::exists(program / "LockSim" / "card.txt")); // created beside the library
    }
    {
        // The file begins with a UTF-8 byte order mark, ends its lines in CR LF, writes the key in
        // small letters and has blanks around the equals sign. None of this may keep the setting
        // from being found.
        spit(program / "LockSim.ini", "\xEF\xBB\xBF[LockSim]\r\ncardfolder = " + (cards / "from-ini").string() + "\r\n");
        Encoder encoder(library());
        ASSERT_EQ(encoder.configure(), kOk);
        ASSERT_EQ(encoder.make(card, "2"), kOk);
        EXPECT_TRUE(fs::exists(cards / "from-ini" / "card.txt"));
    }
    {
        // A relative folder counts from the library's own folder and not from the current
        // directory, and both levels of it are created.
        spit(program / "LockSim.ini", "[LockSim]\nCardFolder=encoders/desk1\n");
        Encoder encoder(library());
        ASSERT_EQ(encoder.configure(), kOk);
        ASSERT_EQ(encoder.make(card, "3"), kOk);
        EXPECT_TRUE(fs::exists(program / "encoders" / "desk1" / "card.txt"));
    }
    {
        // LockSim.ini from the block above is still there, so this shows that the environment is
        // preferred to the file.
        setenv("LOCKSIM_DIR", (cards / "from-env").c_str(), 1);
        Encoder encoder(library());
        ASSERT_EQ(encoder.configure(), kOk);
        ASSERT_EQ(encoder.make(card, "4"), kOk);
        EXPECT_TRUE(fs::exists(cards / "from-env" / "card.txt"));
    }
}

TEST_F(LockSimTest, EachEncoderPutsItsIdBeforeItsSerialSoDesksNeverShareANumber)
{
    // A null env or ini means that the setting is absent in that row, which is not the same as an
    // empty one.
    struct Case {
        const char *what, *env, *ini;
        std::string first; // empty: the encoder refuses to work
    } cases[] = {
        {"id from the environment", "7", nullptr, "07000001"},
        {"id from the settings file", nullptr, "[LockSim]\nEncoderId=42\n", "42000001"},
        {"the environment before the file", "3", "EncoderId=42\n", "03000001"},
        {"an id that is no number", "desk", nullptr, ""},
        {"an id of three digits", nullptr, "EncoderId=100\n", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a folder of its own, so its counter starts afresh and its first serial is
        // 1.
        setenv("LOCKSIM_DIR", (cards / std::to_string(++n)).c_str(), 1);
        if (c.env)
            setenv("LOCKSIM_ENCODER_ID", c.env, 1);
        else
            unsetenv("LOCKSIM_ENCODER_ID");
        std::error_code ec;
        // Removes what an earlier row wrote, so that its id cannot carry over into this one.
        fs::remove(program / "LockSim.ini", ec);
        if (c.ini)
            spit(program / "LockSim.ini", c.ini);
        Encoder encoder(library());
        ASSERT_EQ(encoder.configure(), kOk);
        Buffer card;
        // A bad id does not stop configure, which has succeeded above; the write is where it is
        // reported.
        if (c.first.empty()) {
            EXPECT_EQ(encoder.make(card, "101"), kEncoderFailure);
            EXPECT_TRUE(card.untouched());
            continue;
        }
        ASSERT_EQ(encoder.make(card, "101"), kOk);
        // Two digits of id and six of serial: id 7 with serial 1 gives 07000001, and id 42 gives
        // 42000001.
        EXPECT_EQ(card.text(), c.first);
    }
    // Without any setting the id comes from the computer and the card folder: the same one at
    // every call, and two digits from 01 to 99.
    unsetenv("LOCKSIM_ENCODER_ID");
    fs::remove(program / "LockSim.ini");
    setenv("LOCKSIM_DIR", (cards / "default").c_str(), 1);
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer a, b;
    ASSERT_EQ(encoder.make(a, "101"), kOk);
    ASSERT_EQ(encoder.make(b, "101"), kOk);
    // The id itself depends on the machine, so the two cards are compared with each other and not
    // with a fixed value.
    EXPECT_EQ(a.text().substr(0, 2), b.text().substr(0, 2));
    EXPECT_NE(a.text().substr(0, 2), "00");
    // The folder is new, so behind the two digits of the id the serials begin at 1 and 2.
    EXPECT_EQ(a.text().substr(2), "000001");
    EXPECT_EQ(b.text().substr(2), "000002");
}

TEST_F(LockSimTest, UnusableEncoderIsReportedNotIgnored)
{
    Encoder encoder(library());
    ASSERT_EQ(encoder.configure(), kOk);
    Buffer card;
    ASSERT_EQ(encoder.make(card, "101"), kOk);

    // A damaged counter stops the writing instead of issuing numbers again from 1.
    spit(cards / "counter", "garbage");
    Buffer out;
    // The library still holds 2 to 100 from its first card but must consult the counter before
    // using them, so the write fails.
    EXPECT_EQ(encoder.make(out, "102"), kEncoderFailure);
    EXPECT_TRUE(out.untouched());
    // The damaged file is left as found and not replaced by a new count.
    EXPECT_EQ(slurp(cards / "counter"), "garbage");
    EXPECT_EQ(encoder.read().lock, "101");

    // A card folder that cannot be made.
    spit(cards / "plain-file", "x");
    // plain-file is an ordinary file, so no folder can be created beneath it.
    setenv("LOCKSIM_DIR", (cards / "plain-file" / "sub").c_str(), 1);
    // The library is already loaded and configured: a second configure has to look at the
    // environment again to notice the new folder.
    EXPECT_EQ(encoder.configure(), kEncoderFailure);
    // The earlier successful configuration must not let the card calls go on with the old folder.
    EXPECT_EQ(encoder.make(out, "102"), kEncoderFailure);
    EXPECT_EQ(encoder.read().rc, kEncoderFailure);
}

} // namespace
