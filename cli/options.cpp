#include "cli/options.h"

#include "core/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <istream>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace rz::cli {

namespace {

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Reason(int error) {
    return std::generic_category().message(error);
}

// The bytes a regular file has left from the descriptor's position; 0 when that is not known.
std::size_t RemainingSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at >= 0 && at < st.st_size ? static_cast<std::size_t>(st.st_size - at) : 0;
}

// One read() into out; 0 at the end, a read error (a folder, a closed descriptor) raises RzError.
std::size_t ReadSome(int fd, char* out, std::size_t size, const std::string& failure) {
    for (;;) {
        const ssize_t n = ::read(fd, out, size);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            throw RzError(failure + ": " + Reason(errno));
        }
    }
}

// Everything up to the end, in a buffer sized once when the size is known: a regular file is
// read by one read() (and one more that finds the end).
std::string ReadDescriptor(int fd, const std::string& failure) {
    std::string data(RemainingSize(fd) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            data.resize(std::max<std::size_t>(2 * data.size(), 65536));
        }
        const std::size_t n = ReadSome(fd, data.data() + got, data.size() - got, failure);
        if (n == 0) {
            data.resize(got);
            return data;
        }
        got += n;
    }
}

// A descriptor's text in pieces of at most kPiece bytes, through one buffer.
int OpenDataFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw RzError("Cannot open data file " + path + ": " + Reason(errno));
    }
    return fd;
}

class DescriptorText final : public DataText {
public:
    DescriptorText(int fd, bool owned, std::string failure)
        : m_fd(fd), m_owned(owned), m_failure(std::move(failure)), m_size(RemainingSize(fd)) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            m_start = ::lseek(fd, 0, SEEK_CUR);
        }
    }
    ~DescriptorText() override {
        if (m_owned) {
            ::close(m_fd);
        }
    }
    DescriptorText(const DescriptorText&) = delete;
    DescriptorText& operator=(const DescriptorText&) = delete;

    std::string_view NextPiece() override {
        m_piece.resize(kPiece);
        const std::size_t n = ReadSome(m_fd, m_piece.data(), m_piece.size(), m_failure);
        if (n == 0) {
            std::string().swap(m_piece);
        }
        return {m_piece.data(), n};
    }
    std::size_t SizeHint() const override { return m_size; }
    // A regular file is read again from where the first reading started.
    bool CanReadAgain() const override { return m_start >= 0; }
    void ReadAgain() override {
        if (::lseek(m_fd, m_start, SEEK_SET) < 0) {
            throw RzError(m_failure + ": " + Reason(errno));
        }
    }

private:
    static constexpr std::size_t kPiece = 1 << 20;
    int m_fd;
    bool m_owned;
    std::string m_failure;
    std::size_t m_size;
    off_t m_start = -1; // where a regular file's reading starts
    std::string m_piece;
};

} // namespace

ArgReader::ArgReader(std::vector<std::string> args, std::size_t first)
    : m_args(std::move(args)), m_next(first) {}

std::string ArgReader::Value() {
    if (Done()) {
        throw UsageError{m_args[m_next - 1] + " needs a value"};
    }
    return m_args[m_next++];
}

long ArgReader::Number(long min, long max, const std::string& rule) {
    const std::string v = Value();
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || n < min || n > max) {
        throw UsageError{rule};
    }
    return n;
}

bool DataSource::Take(const std::string& option, ArgReader& args) {
    if (option == "--data") {
        m_text = args.Value();
    } else if (option == "--data-file") {
        m_file = args.Value();
    } else {
        return false;
    }
    return true;
}

void DataSource::RequireOne() const {
    if (m_text.has_value() == m_file.has_value()) {
        throw UsageError{"give exactly one of --data and --data-file"};
    }
}

void DataSource::RequireAtMostOne() const {
    if (m_text && m_file) {
        throw UsageError{"give at most one of --data and --data-file"};
    }
}

std::string DataSource::Read(std::istream& standardInput) const {
    if (!m_text && !m_file) {
        return {};
    }
    if (m_text && *m_text == "-") {
        if (&standardInput == &std::cin) {
            return ReadDescriptor(STDIN_FILENO, "Cannot read standard input");
        }
        std::string data = ReadAll(standardInput);
        if (standardInput.bad()) {
            throw RzError("Cannot read standard input");
        }
        return data;
    }
    if (m_text) {
        return *m_text;
    }
    const int fd = OpenDataFile(*m_file);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    return ReadDescriptor(fd, "Cannot read data file " + *m_file);
}

std::unique_ptr<DataText> DataSource::Open() const {
    if (m_text && *m_text == "-") {
        return std::make_unique<DescriptorText>(STDIN_FILENO, false, "Cannot read standard input");
    }
    if (m_file) {
        return std::make_unique<DescriptorText>(OpenDataFile(*m_file), true,
                                                "Cannot read data file " + *m_file);
    }
    return std::make_unique<WholeDataText>(m_text ? std::string_view(*m_text) : std::string_view());
}

int FinishOutput(int code) {
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int error = errno;
    std::cout.flush();
    const bool streamFailed = !std::cout;
    if (streamFailed || flushFailed || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "rizazovi-cli: cannot write standard output%s%s\n", error != 0 ? ": " : "",
                     error != 0 ? Reason(error).c_str() : "");
        return kExitError;
    }
    return code;
}

} // namespace rz::cli
