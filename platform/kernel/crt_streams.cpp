// crt::FILE: a buffered stream over a host file descriptor, with the Windows
// runtime's text-mode translation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "kernel/drive.h"
#include "kernel/drive_files.h"
#include "kernel/open_files.h"
#include "win/crt.h"
#include "win/files.h"

namespace crt {

namespace {
constexpr size_t bufferSize = 64 * 1024;
constexpr unsigned char ctrlZ = 0x1A;
}  // namespace

// One buffer serves both directions, so it holds either read-ahead or pending writes, not both.
// prepareToRead() and prepareToWrite() empty the one before the other begins.
struct FILE {
    int fd = -1;
    bool text = true;
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    // Stops further host reads once set; only a successful fseek() clears it.
    bool atEnd = false;
    // Stays set until rewind(), and makes fclose() report EOF even if the last flush succeeds.
    bool failed = false;
    platform::OpenFileHold hold;  // as long as fd is open
    // Bytes read ahead of the caller: buffer[readPos, readEnd).
    size_t readPos = 0;
    size_t readEnd = 0;
    // Bytes written but not yet handed to the host: buffer[0, writeLength).
    size_t writeLength = 0;
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    unsigned char buffer[bufferSize];
};

namespace {

// Makes each call atomic on its stream. A spin lock: byte-wise readers call
// in tight loops and contention is rare.
class StreamLock {
public:
    // The lock is not recursive: a function holding it must not call another that takes it, or it
    // would spin forever. The helpers below therefore expect it to be held already.
    explicit StreamLock(FILE* stream) : stream_(stream) {
        while (stream_->busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~StreamLock() { stream_->busy.clear(std::memory_order_release); }

private:
    FILE* stream_;
};

// Hands over all pending bytes, continuing after a short write: if 6 of 10 bytes are taken, the
// next call starts at byte 6 with 4 left. After an error the rest is discarded and the stream
// marked failed. With nothing pending it succeeds without touching the host.
bool flushWrites(FILE* f) {
    size_t done = 0;
    while (done < f->writeLength) {
        const ssize_t n = ::write(f->fd, f->buffer + done, f->writeLength - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            f->failed = true;
            f->writeLength = 0;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    f->writeLength = 0;
    return true;
}

// Gives back bytes read ahead, so the host position is the caller's.
void dropReadAhead(FILE* f) {
    // With readPos 10 and readEnd 100 the host is 90 bytes ahead, so it moves back 90. These are
    // raw file bytes, counted before any line-end translation, so the result is exact in text mode
    // too.
    if (f->readEnd > f->readPos) ::lseek(f->fd, -static_cast<off_t>(f->readEnd - f->readPos), SEEK_CUR);
    f->readPos = f->readEnd = 0;
}

bool prepareToRead(FILE* f) {
    if (!f->canRead) {
        f->failed = true;
        return false;
    }
    // Pending bytes must leave before refill() overwrites the buffer, and the host position must
    // move past them before reading goes on.
    if (f->writeLength) return flushWrites(f);
    return true;
}

bool prepareToWrite(FILE* f) {
    if (!f->canWrite) {
        f->failed = true;
        return false;
    }
    if (f->readEnd) dropReadAhead(f);
    // The file is not opened with O_APPEND, so this seek is what sends appended data to the end.
    // It is needed only for the first byte of a batch; while bytes are pending, the host already
    // stands where they belong.
    if (f->append && f->writeLength == 0) ::lseek(f->fd, 0, SEEK_END);
    return true;
}

// Overwrites the buffer from its start, so call it only when readPos equals readEnd. False means
// the end or an error; only an error sets failed.
bool refill(FILE* f) {
    if (f->atEnd) return false;
    for (;;) {
        const ssize_t n = ::read(f->fd, f->buffer, bufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) f->failed = true;
        if (n <= 0) {
            f->atEnd = n == 0 || f->atEnd;
            f->readPos = f->readEnd = 0;
            return false;
        }
        f->readPos = 0;
        f->readEnd = static_cast<size_t>(n);
        return true;
    }
}

// One character by the stream's mode, or EOF. Caller holds the lock.
int nextChar(FILE* f) {
    if (f->readPos == f->readEnd && !refill(f)) return EOF;
    const unsigned char c = f->buffer[f->readPos++];
    if (!f->text) return c;
    if (c == ctrlZ) {
        // Ctrl-Z ends a text file; it stays unread, as in the Windows runtime.
        --f->readPos;
        // Later calls find the same Ctrl-Z again and return EOF again, although bytes may follow
        // it in the file.
        f->atEnd = true;
        return EOF;
    }
    if (c == '\r') {
        // The '\r' may be the last byte in the buffer, so its neighbour has to be fetched first; c
        // keeps the '\r' safe while the buffer is replaced. At the end of the file the lone '\r'
        // is returned with atEnd already set. Thus "a\r\nb" reads as 'a', '\n', 'b', while "a\rb"
        // is unchanged.
        if (f->readPos == f->readEnd && !refill(f)) return '\r';
        if (f->buffer[f->readPos] == '\n') {
            ++f->readPos;
            return '\n';
        }
    }
    return c;
}

bool putRaw(FILE* f, unsigned char c) {
    // A full buffer is flushed only when another byte arrives, so a successful write may leave
    // everything pending.
    if (f->writeLength == bufferSize && !flushWrites(f)) return false;
    f->buffer[f->writeLength++] = c;
    return true;
}

// In text mode '\n' is stored as "\r\n". A '\r' the caller wrote itself is kept, so "\r\n" becomes
// "\r\r\n".
bool putChar(FILE* f, unsigned char c) {
    if (f->text && c == '\n' && !putRaw(f, '\r')) return false;
    return putRaw(f, c);
}

// Counts the caller's bytes, not the stored ones: "a\n" in text mode returns 2 with 3 bytes
// buffered. Success means accepted into the buffer; a host error may only show at a later flush.
size_t writeBytes(FILE* f, const unsigned char* bytes, size_t count) {
    if (!prepareToWrite(f)) return 0;
    size_t done = 0;
    while (done < count && putChar(f, bytes[done])) ++done;
    return done;
}

struct OpenMode {
    int flags = 0;
    bool read = false, write = false, append = false, text = true;
};

// Takes r, w or a, then any mix of '+', 'b' and 't', where the last of 'b' and 't' wins. Any other
// character rejects the whole mode.
bool parseMode(const char* mode, OpenMode& out) {
    if (!mode) return false;
    switch (mode[0]) {
    case 'r': out.read = true; out.flags = O_RDONLY; break;
    case 'w': out.write = true; out.flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': out.write = out.append = true; out.flags = O_WRONLY | O_CREAT; break;
    default: return false;
    }
    for (const char* p = mode + 1; *p; ++p) {
        switch (*p) {
        case '+':
            out.read = out.write = true;
            // Only the access bits are replaced, so "w+" still creates and truncates, and "r+"
            // still needs an existing file.
            out.flags = (out.flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
            break;
        case 'b': out.text = false; break;
        case 't': out.text = true; break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

FILE* fopen(const char* path, const char* mode) {
    OpenMode open;
    if (!path || !parseMode(mode, open)) {
        errno = EINVAL;
        return nullptr;
    }
    using Status = platform::ResolvedPath::Status;
    const platform::ResolvedPath where = platform::machine().service<platform::Drive>().resolve(path);
    const bool creates = open.flags & O_CREAT;
    // Modes w and a may create a missing last name, but not a missing folder on the way to it.
    if (where.status != Status::Found && !(creates && where.status == Status::LastMissing)) {
        SetLastError(where.status == Status::LastMissing ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        errno = ENOENT;
        return nullptr;
    }
    platform::Drive& drive = platform::machine().service<platform::Drive>();
    struct stat info;
    if (where.status == Status::Found && platform::drivefiles::stat(drive, where.hostPath, info) &&
        (!S_ISREG(info.st_mode) || (open.write && !(info.st_mode & S_IWUSR)))) {
        // Folders, read-only files and what is no regular file cannot be
        // opened this way, even by a host user whom the host would let
        // through.
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    // The machine's files are regular files: a FIFO, socket or device is
    // refused without waiting on it (O_NONBLOCK keeps a FIFO's open from
    // waiting for its other end).
    const int fd = platform::drivefiles::open(drive, where.hostPath, open.flags | O_NONBLOCK, 0666);
    // The opened descriptor is checked as well, because the path may have come to name something
    // else since the stat above. O_NONBLOCK has done its work by then and is taken off again.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (fd >= 0) ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        errno = EACCES;
        return nullptr;
    }
    FILE* stream = new FILE;
    stream->fd = fd;
    stream->hold = platform::OpenFileHold(fd);
    stream->text = open.text;
    stream->canRead = open.read;
    stream->canWrite = open.write;
    stream->append = open.append;
    return stream;
}

int fclose(FILE* stream) {
    if (!stream) {
        errno = EINVAL;
        return EOF;
    }
    bool ok;
    {
        StreamLock guard(stream);
        // An earlier failure counts too, so a write error that went unnoticed still shows in the
        // result.
        ok = flushWrites(stream) && !stream->failed;
        // close() stands first in the condition so that it runs even when the flush failed.
        ok = ::close(stream->fd) == 0 && ok;
    }
    // The guard's scope has to end before this, since its destructor still writes to the stream's
    // busy flag.
    delete stream;
    return ok ? 0 : EOF;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    if (!stream || !buffer || size == 0 || count == 0) return 0;
    StreamLock guard(stream);
    if (!prepareToRead(stream)) return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const size_t wanted = size * count;
    size_t got = 0;
    // Binary data is copied in blocks; text has to go through nextChar() for its translation, and
    // got then counts translated characters.
    if (!stream->text) {
        while (got < wanted) {
            if (stream->readPos == stream->readEnd && !refill(stream)) break;
            const size_t n = std::min(wanted - got, stream->readEnd - stream->readPos);
            std::memcpy(out + got, stream->buffer + stream->readPos, n);
            stream->readPos += n;
            got += n;
        }
    } else {
        for (int c; got < wanted && (c = nextChar(stream)) != EOF;) out[got++] = static_cast<unsigned char>(c);
    }
    // Only whole items are reported: 10 bytes read with a size of 4 give 2, and the 2 odd bytes
    // are consumed all the same.
    return got / size;
}

int fgetc(FILE* stream) {
    if (!stream) return EOF;
    StreamLock guard(stream);
    if (stream->writeLength && !prepareToRead(stream)) return EOF;
    // nextChar() does not check the mode itself, so a write-only stream has to be refused here.
    if (!stream->canRead) {
        stream->failed = true;
        return EOF;
    }
    return nextChar(stream);
}

char* fgets(char* buffer, int size, FILE* stream) {
    if (!stream || !buffer || size <= 0) return nullptr;
    StreamLock guard(stream);
    if (!prepareToRead(stream)) return nullptr;
    int length = 0;
    // One place is kept for the terminator: with size 5, "hello\n" gives "hell" and then "o\n".
    // The newline is kept.
    while (length < size - 1) {
        const int c = nextChar(stream);
        if (c == EOF) break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // Nothing was read, or size was 1; the buffer is left untouched.
    if (length == 0) return nullptr;
    buffer[length] = '\0';
    return buffer;
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    if (!stream || !buffer || size == 0 || count == 0) return 0;
    StreamLock guard(stream);
    return writeBytes(stream, static_cast<const unsigned char*>(buffer), size * count) / size;
}

int fputc(int c, FILE* stream) {
    if (!stream) return EOF;
    StreamLock guard(stream);
    const unsigned char byte = static_cast<unsigned char>(c);
    // The byte comes back unsigned, so writing 0xFF returns 255 and cannot be taken for EOF.
    return writeBytes(stream, &byte, 1) == 1 ? byte : EOF;
}

int fputs(const char* text, FILE* stream) {
    if (!stream || !text) return EOF;
    StreamLock guard(stream);
    const size_t length = std::strlen(text);
    return writeBytes(stream, reinterpret_cast<const unsigned char*>(text), length) == length ? 0 : EOF;
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
    if (!stream || !format) return -1;
    va_list measure;
    // Measuring uses up an argument list, and the second pass needs a fresh one.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return -1;
    // The extra byte takes vsnprintf's terminator, which is not written to the stream.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    StreamLock guard(stream);
    const size_t done = writeBytes(stream, reinterpret_cast<const unsigned char*>(text.data()), length);
    // Returns the formatted length, without the '\r' bytes text mode adds.
    return done == static_cast<size_t>(length) ? length : -1;
}

int fprintf(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = vfprintf(stream, format, arguments);
    va_end(arguments);
    return result;
}

int fflush(FILE* stream) {
    if (!stream) return 0;
    StreamLock guard(stream);
    return flushWrites(stream) ? 0 : EOF;
}

int fseek(FILE* stream, long offset, int origin) {
    if (!stream || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)) {
        errno = EINVAL;
        return -1;
    }
    StreamLock guard(stream);
    // Pending bytes belong at the old position, so they go out before the host moves.
    if (!flushWrites(stream)) return -1;
    // Puts the host back at the caller's position, from which SEEK_CUR must count: with the host
    // at 100 and 90 bytes unread, an offset of 5 leads to 15, not 105.
    dropReadAhead(stream);
    const off_t target = ::lseek(stream->fd, offset, origin);
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    stream->atEnd = false;
    return 0;
}

long ftell(FILE* stream) {
    if (!stream) {
        errno = EINVAL;
        return -1;
    }
    StreamLock guard(stream);
    const off_t host = ::lseek(stream->fd, 0, SEEK_CUR);
    if (host < 0) return -1;
    // Corrects the host position for what is buffered. Host 100 with 90 bytes unread gives 10;
    // host 0 with 5 bytes pending gives 5. Nothing is flushed or dropped.
    return static_cast<long>(host - static_cast<off_t>(stream->readEnd - stream->readPos) +
                             static_cast<off_t>(stream->writeLength));
}

void rewind(FILE* stream) {
    if (!stream) return;
    // fseek() takes the stream's lock itself, so it has to finish before the guard below is made.
    fseek(stream, 0, SEEK_SET);
    StreamLock guard(stream);
    stream->failed = false;
}

int feof(FILE* stream) {
    if (!stream) return 0;
    StreamLock guard(stream);
    // Set by a read that met the end, not by reaching it: a binary fread() of exactly the
    // remaining bytes leaves it 0.
    return stream->atEnd ? 1 : 0;
}

int ferror(FILE* stream) {
    if (!stream) return 0;
    StreamLock guard(stream);
    return stream->failed ? 1 : 0;
}

}  // namespace crt
