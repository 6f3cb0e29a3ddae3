/*
 * Writes text lines to one current log file, along two paths. postLog copies its text into a
 * queue, from which a worker thread writes it and frees it; logLine formats a stamped line and
 * writes it directly on the calling thread. The file can therefore hold lines of the two paths in
 * another order than the calls. closeLog puts a stop message behind the queued lines, so a running
 * worker writes those before the file closes.
 */
#include "support/log_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The current log; none until openLog.
LogWriter* currentLog;

constexpr size_t lineSize = 1056;
constexpr size_t stampSize = 32;
constexpr size_t messageSize = 1024;

// "dd.mm.yyyy hh:mm:ss" of the current calendar time, broken down as UTC.
void formatUtcStamp(char* stamp, size_t size) {
    crt::time_t now = crt::time(nullptr);
    // When the time cannot be broken down, the stamp stays as the caller set it, which is empty in
    // logLine. The limit of 20 is the 19 characters and the terminator.
    const crt::tm* utc = crt::gmtime(&now);
    if (utc) crt::strftime(stamp, size < 20 ? size : 20, "%d.%m.%Y %H:%M:%S", utc);
}

char* copyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// --- MessageQueue ------------------------------------------------------------

MessageQueue::MessageQueue() {
    InitializeCriticalSection(&lock_);
    // Manual reset: the event stays signalled as long as messages are queued, and only the pop
    // that empties the queue clears it.
    notEmpty_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

MessageQueue::~MessageQueue() {
    if (notEmpty_) CloseHandle(notEmpty_);
    DeleteCriticalSection(&lock_);
    // Messages never popped still own their text, so it is freed with the node. No thread may use
    // the queue by now.
    while (head_) {
        Node* next = head_->next;
        delete[] head_->message.text;
        delete head_;
        head_ = next;
    }
}

// The queue must not be empty, so wait for notEmpty first, with a single consumer. The event is
// reset under the lock; otherwise a push in between could have its signal wiped out and its
// message left waiting.
void MessageQueue::pop(WorkerMessage* message) {
    EnterCriticalSection(&lock_);
    Node* node = head_;
    if (node == tail_) {
        head_ = tail_ = nullptr;
        ResetEvent(notEmpty_);
    } else {
        head_ = node->next;
    }
    LeaveCriticalSection(&lock_);
    *message = node->message;
    delete node;
}

// True hands the message's text over to the queue; false leaves it with the caller. Only a push
// into an empty queue needs to signal.
bool MessageQueue::push(const WorkerMessage& message) {
    Node* node = new (std::nothrow) Node{message, nullptr};
    if (!node) return false;
    EnterCriticalSection(&lock_);
    if (tail_) {
        tail_->next = node;
    } else {
        head_ = node;
        SetEvent(notEmpty_);
    }
    tail_ = node;
    LeaveCriticalSection(&lock_);
    return true;
}

// --- WorkerObject ------------------------------------------------------------

DWORD WorkerObject::run() {
    for (;;) {
        WaitForSingleObject(queue_.notEmpty(), INFINITE);
        WorkerMessage message;
        queue_.pop(&message);
        // Messages come out in the order they went in, so everything queued before the stop is
        // handled first.
        if (message.code == stopMessage) return 0;
        handleMessage(message.code, message.text, message.extra);
    }
}

void WorkerObject::handleMessage(int32_t, char*, int32_t) {}

DWORD WINAPI WorkerObject::threadStart(LPVOID self) { return static_cast<WorkerObject*>(self)->run(); }

bool WorkerObject::startThread() {
    if (!queue_.notEmpty()) return false;  // nothing to wait on: no worker
    // Created suspended so that thread_ and threadId_ are stored before the worker runs.
    thread_ = CreateThread(nullptr, 0, threadStart, this, CREATE_SUSPENDED, &threadId_);
    if (!thread_) return false;
    ResumeThread(thread_);
    return true;
}

void WorkerObject::stopThread() {
    if (!thread_) return;
    // Without its stop message the thread would never end: wait only when queued.
    if (queue_.push({stopMessage, nullptr, 0})) WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

// --- LogWriter ---------------------------------------------------------------

LogWriter::LogWriter(const char* path) {
    // The worker may start before the file is open: nobody can queue a line until the constructor
    // has returned.
    startThread();
    file_ = crt::fopen(path, "w");
    if (!file_) OutputDebugStringA("LogWriter: cannot open the log file; log lines are dropped\n");
}

LogWriter::~LogWriter() {
    // Must come before the file closes and while this class's handleMessage is still in place, as
    // the worker uses both until it ends.
    stopThread();
    if (file_) crt::fclose(file_);
}

void LogWriter::handleMessage(int32_t code, char* text, int32_t) {
    if (code != writeMessage) return;
    writeLine(text);
    delete[] text;
}

void LogWriter::writeLine(const char* line) {
    if (!file_) return;
    crt::fputs(line, file_);
    crt::fputs("\n", file_);
    // Flushed per line, so lines already written survive if the program ends abruptly.
    crt::fflush(file_);
}

// --- The current log -----------------------------------------------------------

void openLog(const char* path) {
    // The old log is finished and closed first, so the same path can be opened again. If the
    // allocation fails there is no log, and later calls do nothing.
    closeLog();
    currentLog = new (std::nothrow) LogWriter(path);
}

void postLog(const char* text) {
    if (!currentLog) return;
    // The worker writes later, when the caller's buffer may be gone. A failed push leaves the copy
    // here to be freed.
    char* copy = copyText(text);
    if (!copy) return;
    if (!currentLog->queue().push({writeMessage, copy, 0})) delete[] copy;
}

void closeLog() {
    delete currentLog;
    currentLog = nullptr;
}

void logLine(const char* format, ...) {
    if (!currentLog) return;
    char line[lineSize] = {};
    char stamp[stampSize] = {};
    char message[messageSize] = {};

    formatUtcStamp(stamp, sizeof(stamp));
    int prefixLength = std::snprintf(line, sizeof(line), "[%s] [%u] ", stamp, GetCurrentThreadId());

    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);  // cut at 1023 characters
    va_end(arguments);

    // The prefix is at most 1 + 19 + 3 + 10 + 2 characters, so the message
    // always fits behind it; snprintf would cut it in any case.
    std::snprintf(line + prefixLength, sizeof(line) - prefixLength, "%s", message);
    currentLog->writeLine(line);
}
