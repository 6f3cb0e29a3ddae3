// The diagnostic log: a LogWriter owns a text file, a worker thread and a
// message queue; logLine writes one time-stamped line into the current log.
//
// The log is closed unless openLog has made a LogWriter the current log;
// while it is closed logLine returns at once. openLog, postLog and closeLog
// run on the main thread (closeLog never on the worker); logLine and postLog
// from any thread.
#pragma once

#include <windows.h>

// Three words copied by value into and out of a queue.
struct WorkerMessage {
    int32_t code;   // 0 stops the worker; 1 writes the text (log writer); others are ignored
    char* text;     // code 1: a heap copy owned by the message, freed by the handler
    int32_t extra;  // unused by the log writer
};

constexpr int32_t stopMessage = 0;
constexpr int32_t writeMessage = 1;

// Many producers, one consumer. The not-empty event (manual reset) is
// signalled exactly while the queue holds a message.
class MessageQueue {
public:
    MessageQueue();
    virtual ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Only after notEmpty() has been waited for, by the one consumer.
    virtual void pop(WorkerMessage* message);
    // False when no node could be allocated; the message is then not queued.
    virtual bool push(const WorkerMessage& message);
    HANDLE notEmpty() const { return notEmpty_; }

private:
    struct Node {
        WorkerMessage message;
        Node* next;
    };
    CRITICAL_SECTION lock_;
    HANDLE notEmpty_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

// A thread that hands each message of its own queue to handleMessage until
// it takes the stop message.
class WorkerObject {
public:
    WorkerObject() = default;
    virtual ~WorkerObject() = default;  // destroys the queue
    WorkerObject(const WorkerObject&) = delete;
    WorkerObject& operator=(const WorkerObject&) = delete;

    virtual DWORD run();
    virtual void handleMessage(int32_t code, char* text, int32_t extra);

    // Creates the thread suspended and then lets it go; false when it (or
    // its queue's event) could not be created.
    bool startThread();
    // Queues the stop message and waits for the thread to end; messages
    // queued before it are handled first.
    void stopThread();
    MessageQueue& queue() { return queue_; }

private:
    static DWORD WINAPI threadStart(LPVOID self);

    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    MessageQueue queue_;
};

class LogWriter : public WorkerObject {
public:
    // Starts the worker, then opens (creates or empties) the file in text
    // mode. A file that cannot be opened leaves a writer that drops every
    // line, and one debug line says so.
    explicit LogWriter(const char* path);
    // Stops the worker (lines posted before are written), then closes the file.
    ~LogWriter() override;

    void handleMessage(int32_t code, char* text, int32_t extra) override;
    // The line, then "\n", flushed at once; nothing without a file.
    void writeLine(const char* line);

private:
    crt::FILE* file_ = nullptr;
};

// Makes a new LogWriter on `path` (a Windows path) the current log.
void openLog(const char* path);
// Queues a copy of the text for the current log's worker to write.
void postLog(const char* text);
// Destroys the current log; nothing while the log is closed.
void closeLog();
// One line "[dd.mm.yyyy hh:mm:ss] [thread id] message" (UTC) written at once
// on the calling thread. Messages longer than 1023 characters are cut there.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
