// The C runtime's file streams and calendar time, as the Windows runtime
// offers them, over the machine's drive C: and the host clock.
//
// Streams take Windows paths (see win/files.h). Modes: "r", "w", "a", each
// with an optional "+" and "b" or "t"; text mode is the default. In text
// mode a written "\n" reaches the file as CR LF, a CR LF read comes back as
// "\n", and a Ctrl-Z byte read ends the file, as in the Windows runtime.
// Streams are buffered; each call is atomic on its stream, so threads may
// share one (their calls interleave whole).
//
// time() is the host clock's calendar time; gmtime() breaks it down as UTC
// into a per-thread result, as the Windows runtime does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>

namespace crt {

struct FILE;

FILE* fopen(const char* path, const char* mode);
int fclose(FILE* stream);

size_t fread(void* buffer, size_t size, size_t count, FILE* stream);
int fgetc(FILE* stream);
inline int getc(FILE* stream) { return fgetc(stream); }
char* fgets(char* buffer, int size, FILE* stream);

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream);
int fputc(int c, FILE* stream);
int fputs(const char* text, FILE* stream);
int fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* stream, const char* format, va_list arguments);
int fflush(FILE* stream);

// Positions are byte offsets in the file (CR LF counts as two).
int fseek(FILE* stream, long offset, int origin);
long ftell(FILE* stream);
void rewind(FILE* stream);
int feof(FILE* stream);
int ferror(FILE* stream);

using time_t = std::time_t;
using tm = std::tm;
time_t time(time_t* result);
tm* gmtime(const time_t* when);
size_t strftime(char* buffer, size_t size, const char* format, const tm* when);

}  // namespace crt
