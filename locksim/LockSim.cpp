// Encoder stand-in: the card lying on the encoder is a small key=value file in a card folder.
//
//   <folder>/card.txt      the card on the encoder (absent = no card)
//   <folder>/counter       highest serial reserved: serials are taken in blocks, so the cards
//                          issued may stop short of it (a card number is the encoder's
//                          two-digit id followed by six digits of the serial)
//   <folder>/encoder.lock  flock()ed around every call, so several stations on one folder
//                          never interleave a counter update or a card write
//   <folder>/issued.log    every card written, one line each in the order written:
//                          number, lock, arrival, departure separated by tabs (the card
//                          system's own record, against which a station's bookings are checked)
//   <folder>/next_result   test hook: an integer that the next call of any entry point returns
//                          without doing anything; the file is removed by that call
//   <folder>/suffix        test hook: text put after the 8 digits of every card number issued,
//                          to play an encoder whose numbers are longer than 8 characters
//
// The folder is $LOCKSIM_DIR when set, else CardFolder= of LockSim.ini beside this library
// (relative to the library's folder), else <library folder>/LockSim; it is created when missing.
// The encoder's id is $LOCKSIM_ENCODER_ID, else EncoderId= of LockSim.ini (0 to 99).
//
// Order of checks in every call: encoder folder usable, injected result, configuration done,
// arguments; a failing call changes neither the card, the counter nor the caller's buffers.

#include "LockSDK.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBuf = LOCKSDK_BUFFER_SIZE;
constexpr std::size_t kMaxText = kBuf - 1;     // a value must fit a buffer with its zero
constexpr std::size_t kDateLen = 19;           // yyyy-mm-dd HH:MM:SS
constexpr unsigned long kMaxSerial = 999999; // card numbers are 8 digits: encoder id, then 6 of the serial

std::atomic<bool> g_configured{false};
std::atomic<int> g_lockType{0};

// Filled while the library is being loaded: a relative path given to dlopen is still valid then.
char g_libDir[PATH_MAX];

__attribute__((constructor)) void rememberLibraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&rememberLibraryFolder), &info) || !info.dli_fname)
        return;
    char resolved[PATH_MAX];
    const char *path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const char *slash = std::strrchr(path, '/');
    if (!slash) {
        if (getcwd(g_libDir, sizeof g_libDir) == nullptr)
            g_libDir[0] = '\0';
        return;
    }
    std::size_t n = static_cast<std::size_t>(slash - path);
    if (n == 0)
        n = 1; // the library lies in "/"
    if (n >= sizeof g_libDir)
        return;
    std::memcpy(g_libDir, path, n);
    g_libDir[n] = '\0';
}

std::string joinPath(const std::string &dir, std::string_view name)
{
    if (dir.empty())
        return std::string(name);
    std::string out = dir;
    if (out.back() != '/')
        out += '/';
    out += name;
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus readFile(const std::string &path, std::string &out)
{
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0)
            break;
        out.append(chunk, static_cast<std::size_t>(n));
        if (out.size() > (1u << 20)) { // no card is this large
            close(fd);
            return ReadStatus::Failed;
        }
    }
    close(fd);
    return ReadStatus::Ok;
}

bool writeAll(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeNewFile(const std::string &path, const std::string &data)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data);
    ok = (close(fd) == 0) && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// Writes a small file over itself and flushes its data: every call of the encoder is under the
// encoder lock, so no reader sees it half written, and the few bytes lie in one disk sector,
// which a disk writes whole. Unlike a replacement by rename, the flush needs no change of the
// file system's own records (unless the text grows), which is what makes a flush slow on a
// busy disk; the counter is flushed once per block of serials.
bool overwriteFile(const std::string &path, const std::string &data)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = pwrite(fd, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size()) &&
              ftruncate(fd, static_cast<off_t>(data.size())) == 0 && fdatasync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    return ok;
}

// One line in one write(), under the encoder lock: stations on one folder never mix lines.
bool appendLine(const std::string &path, const std::string &line)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, line);
    return (close(fd) == 0) && ok;
}

bool makeFolders(const std::string &dir)
{
    if (dir.empty())
        return false;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(dir.substr(0, slash)))
        return false;
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST)
        return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

std::optional<long> parseInteger(std::string_view text);

// A key of LockSim.ini beside this library (empty when the file or the key is not there).
std::string settingValue(std::string_view key)
{
    std::string ini;
    if (readFile(joinPath(g_libDir, "LockSim.ini"), ini) != ReadStatus::Ok)
        return {};
    std::string_view rest(ini);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    while (!rest.empty()) {
        std::size_t eol = rest.find('\n');
        std::string_view line = trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && equalsNoCase(trim(line.substr(0, eq)), key))
            return std::string(trim(line.substr(eq + 1)));
    }
    return {};
}

std::string cardFolder()
{
    const char *env = std::getenv("LOCKSIM_DIR");
    if (env && *env)
        return env;
    std::string libDir = g_libDir;
    const std::string value = settingValue("CardFolder");
    if (value.empty())
        return joinPath(libDir, "LockSim");
    if (value.front() == '/')
        return value;
    return joinPath(libDir, value);
}

// The encoder's id, the first two digits of every card number it issues, so that the encoders of
// several desks never hand out the same number: $LOCKSIM_ENCODER_ID, else EncoderId= of
// LockSim.ini, else a number taken from the computer's name and the card folder. Nothing when a
// configured id is not a number from 0 to 99.
std::optional<unsigned long> encoderId(const std::string &folder)
{
    const char *env = std::getenv("LOCKSIM_ENCODER_ID");
    std::string configured = env && *env ? std::string(env) : settingValue("EncoderId");
    if (!configured.empty()) {
        std::optional<long> v = parseInteger(configured);
        if (!v || *v < 0 || *v > 99)
            return std::nullopt;
        return static_cast<unsigned long>(*v);
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    unsigned long h = 5381;
    for (const char *p : {static_cast<const char *>(host), folder.c_str()})
        for (; *p; ++p)
            h = h * 33 + static_cast<unsigned char>(*p);
    return 1 + h % 99;
}

// Holds the encoder for the length of one call.
class EncoderLock
{
public:
    explicit EncoderLock(const std::string &folder)
    {
        m_fd = open(joinPath(folder, "encoder.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return;
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~EncoderLock()
    {
        if (m_fd >= 0)
            close(m_fd); // releases the flock
    }
    EncoderLock(const EncoderLock &) = delete;
    EncoderLock &operator=(const EncoderLock &) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::optional<long> parseInteger(std::string_view text)
{
    text = trim(text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::string s(text);
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

// The result a test asked the next call to give, consumed by that call. Content that is not
// an integer in the range of the result type is dropped and the call runs normally.
std::optional<int> takeInjectedResult(const std::string &folder)
{
    std::string path = joinPath(folder, "next_result");
    std::string text;
    if (readFile(path, text) != ReadStatus::Ok)
        return std::nullopt;
    if (unlink(path.c_str()) != 0)
        return std::nullopt;
    std::optional<long> v = parseInteger(text);
    if (!v || *v < INT_MIN || *v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

// Every call: open the encoder, honour an injected result, require the configuration.
struct Call
{
    std::string folder;
    std::optional<EncoderLock> lock;
    std::optional<int> early; // set when the call ends before its own work
};

void beginCall(Call &call, bool needsConfiguration)
{
    call.folder = cardFolder();
    if (!makeFolders(call.folder)) {
        call.early = LOCKSDK_ENCODER_FAILURE;
        return;
    }
    call.lock.emplace(call.folder);
    if (!call.lock->held()) {
        call.early = LOCKSDK_ENCODER_FAILURE;
        return;
    }
    if (std::optional<int> injected = takeInjectedResult(call.folder)) {
        call.early = *injected;
        return;
    }
    if (needsConfiguration && !g_configured.load())
        call.early = LOCKSDK_NOT_CONFIGURED;
}

// Length of a caller's text when it is terminated within one buffer, else nothing.
std::optional<std::size_t> boundedLength(const char *text)
{
    std::size_t n = strnlen(text, kBuf);
    if (n >= kBuf)
        return std::nullopt;
    return n;
}

bool isDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

int number(std::string_view digits)
{
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// "yyyy-mm-dd HH:MM:SS" with a real calendar date and a 24-hour time.
bool isDateText(std::string_view s)
{
    if (s.size() != kDateLen || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return false;
    std::string_view y = s.substr(0, 4), mo = s.substr(5, 2), d = s.substr(8, 2), h = s.substr(11, 2),
                     mi = s.substr(14, 2), se = s.substr(17, 2);
    if (!isDigits(y) || !isDigits(mo) || !isDigits(d) || !isDigits(h) || !isDigits(mi) || !isDigits(se))
        return false;
    int year = number(y), month = number(mo), day = number(d);
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= days && number(h) <= 23 && number(mi) <= 59 && number(se) <= 59;
}

// A lock number fits the read buffer and cannot break the card file's lines.
bool isLockText(std::string_view s)
{
    if (s.empty() || s.size() > kMaxText)
        return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

void putText(char *buffer, std::string_view text)
{
    std::memset(buffer, 0, kBuf);
    std::memcpy(buffer, text.data(), text.size() < kMaxText ? text.size() : kMaxText);
}

std::string nowText()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

struct Card
{
    std::string number, lock, arrival, departure;
};

// Reads the card on the encoder: LOCKSDK_OK, LOCKSDK_NO_CARD, LOCKSDK_READ_ERROR or
// LOCKSDK_BAD_CARD (a file that does not hold a complete guest card that fits the buffers).
int readCard(const std::string &folder, Card &card)
{
    std::string text;
    switch (readFile(joinPath(folder, "card.txt"), text)) {
    case ReadStatus::Missing:
        return LOCKSDK_NO_CARD;
    case ReadStatus::Failed:
        return LOCKSDK_READ_ERROR;
    case ReadStatus::Ok:
        break;
    }
    std::optional<std::string> number, lock, arrival, departure;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "card")
            number = value;
        else if (key == "lock")
            lock = value;
        else if (key == "arrival")
            arrival = value;
        else if (key == "departure")
            departure = value;
    }
    if (!number || number->empty() || number->size() > kMaxText || !lock || !isLockText(*lock) || !arrival
        || !isDateText(*arrival) || !departure || !isDateText(*departure))
        return LOCKSDK_BAD_CARD;
    card = {*number, *lock, *arrival, *departure};
    return LOCKSDK_OK;
}

// Serials are reserved in blocks, as a database sequence caches its values: the counter file
// holds the highest serial reserved, flushed once per block, and the serials of the block are
// handed out from memory. A station killed mid-block leaves the rest of its block unused (a gap,
// never a number twice): the next instance starts after the reserved mark. Several stations on
// one card folder reserve under the encoder lock, each after the mark the last one left.
constexpr unsigned long kBlock = 100;

struct Reserved
{
    std::string folder;
    pid_t owner = 0; // a forked child must not hand out its parent's serials
    unsigned long next = 0, last = 0; // serials next..last are this instance's, unused
};
Reserved g_reserved; // only touched under the encoder lock

// Issues the next serial of this encoder; a counter file that is not a number stops the encoder
// rather than starting again at 1 and handing out numbers that are already on guests' cards.
// The counter is read at every card: a mark below this block's end was not left by a station
// reserving after it (a counter put back or removed), so the block is dropped and the counter
// holds.
std::optional<unsigned long> nextSerial(const std::string &folder)
{
    std::string path = joinPath(folder, "counter");
    std::string text;
    unsigned long mark = 0;
    switch (readFile(path, text)) {
    case ReadStatus::Missing:
        break;
    case ReadStatus::Failed:
        return std::nullopt;
    case ReadStatus::Ok: {
        std::optional<long> v = parseInteger(text);
        if (!v || *v < 0)
            return std::nullopt;
        // A counter of an encoder without an id held the whole number.
        mark = static_cast<unsigned long>(*v) % (kMaxSerial + 1);
    }
    }
    Reserved &r = g_reserved;
    if (r.folder != folder || r.owner != getpid() || r.next > r.last || mark < r.last) {
        unsigned long first = mark >= kMaxSerial ? 1 : mark + 1;
        unsigned long last = kMaxSerial - first + 1 > kBlock ? first + kBlock - 1 : kMaxSerial;
        if (!overwriteFile(path, std::to_string(last) + "\n"))
            return std::nullopt;
        r = {folder, getpid(), first, last};
    }
    return r.next++;
}

} // namespace

extern "C" {

LOCKSDK_API int LOCKSDK_CALL TP_Configuration(int lockType)
{
    Call call;
    beginCall(call, false);
    if (call.early)
        return *call.early;
    if (lockType != LOCKSDK_LOCK_TYPE)
        return LOCKSDK_BAD_INPUT;
    g_lockType.store(lockType);
    g_configured.store(true);
    return LOCKSDK_OK;
}

LOCKSDK_API int LOCKSDK_CALL TP_MakeGuestCard(char *card, const char *lockNo, const char *arrival,
                                              const char *departure, int options)
{
    Call call;
    beginCall(call, true);
    if (call.early)
        return *call.early;
    if (!card || !lockNo || !arrival || !departure)
        return LOCKSDK_BAD_INPUT;
    std::optional<std::size_t> lockLen = boundedLength(lockNo), arrLen = boundedLength(arrival),
                               depLen = boundedLength(departure);
    if (!lockLen || !arrLen || !depLen)
        return LOCKSDK_BAD_INPUT;
    std::string_view lock(lockNo, *lockLen), from(arrival, *arrLen), to(departure, *depLen);
    // Same fixed-width form on both sides, so the texts order as the times do.
    if (!isLockText(lock) || !isDateText(from) || !isDateText(to) || !(from < to))
        return LOCKSDK_BAD_INPUT;

    std::optional<unsigned long> id = encoderId(call.folder);
    if (!id)
        return LOCKSDK_ENCODER_FAILURE;
    std::optional<unsigned long> serial = nextSerial(call.folder);
    if (!serial)
        return LOCKSDK_ENCODER_FAILURE;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02lu%06lu", *id, *serial);
    std::string suffix;
    if (readFile(joinPath(call.folder, "suffix"), suffix) == ReadStatus::Ok)
        suffix = std::string(trim(suffix.substr(0, suffix.find('\n'))));
    const std::string number = std::string(digits) + suffix.substr(0, 32);

    std::string text;
    text += "card=" + number + "\n";
    text += "lock=" + std::string(lock) + "\n";
    text += "arrival=" + std::string(from) + "\n";
    text += "departure=" + std::string(to) + "\n";
    text += "options=" + std::to_string(options) + "\n";
    text += "locktype=" + std::to_string(g_lockType.load()) + "\n";
    text += "written=" + nowText() + "\n";
    // Writing over a card that lies on the encoder re-writes that card. The card is recorded
    // before it replaces the one on the encoder, so no card exists that the record lacks; when
    // the record cannot be written the card on the encoder stays as it was.
    std::string cardPath = joinPath(call.folder, "card.txt"), tmp = cardPath + ".tmp";
    if (!writeNewFile(tmp, text))
        return LOCKSDK_ENCODER_FAILURE;
    std::string record = number + "\t" + std::string(lock) + "\t" + std::string(from) + "\t" + std::string(to) + "\n";
    if (!appendLine(joinPath(call.folder, "issued.log"), record) || rename(tmp.c_str(), cardPath.c_str()) != 0) {
        unlink(tmp.c_str());
        return LOCKSDK_ENCODER_FAILURE;
    }
    putText(card, number);
    return LOCKSDK_OK;
}

LOCKSDK_API int LOCKSDK_CALL TP_ReadGuestCard(char *card, char *lockNo, char *arrival, char *departure)
{
    Call call;
    beginCall(call, true);
    if (call.early)
        return *call.early;
    if (!card || !lockNo || !arrival || !departure)
        return LOCKSDK_BAD_INPUT;
    Card c;
    int rc = readCard(call.folder, c);
    if (rc != LOCKSDK_OK)
        return rc;
    putText(card, c.number);
    putText(lockNo, c.lock);
    putText(arrival, c.arrival);
    putText(departure, c.departure);
    return LOCKSDK_OK;
}

LOCKSDK_API int LOCKSDK_CALL TP_CancelCard(char *card)
{
    Call call;
    beginCall(call, true);
    if (call.early)
        return *call.early;
    if (!card)
        return LOCKSDK_BAD_INPUT;
    Card c;
    int rc = readCard(call.folder, c);
    if (rc != LOCKSDK_OK)
        return rc;
    if (unlink(joinPath(call.folder, "card.txt").c_str()) != 0)
        return LOCKSDK_ENCODER_FAILURE;
    putText(card, c.number);
    return LOCKSDK_OK;
}

} // extern "C"
