// Video for Windows: the AVIFile layer (files, streams, frame decoders), the
// installable video decompressor lookup (ICLocate) and DrawDib.
//
// Contracts:
// - Call order: AVIFileInit, then AVIFileOpenA -> AVIFileGetStream ->
//   AVIStreamGetFrameOpen; release in reverse with AVIStreamGetFrameClose,
//   AVIStreamRelease, AVIFileRelease, then AVIFileExit (counted: one Exit per
//   Init). Files, streams and frame decoders are reference counted: a stream
//   keeps its file's data alive, and a frame decoder its stream, so releasing
//   a file while its streams are still open is safe.
// - Every call checks its handle: a null, released or unknown handle gives
//   AVIERR_BADHANDLE (or null, 0, FALSE where the call returns no HRESULT).
// - AVIStreamReadFormat and AVIStreamRead answer a size query when given no
//   buffer. They hand out the stream's format record and its data exactly as
//   the file stores them (strf chunk; the stream's data chunks concatenated).
// - AVIStreamGetFrame returns a packed DIB (BITMAPINFOHEADER followed by the
//   pixel rows, 24-bit BI_RGB, bottom-up, rows padded to 4 bytes) owned by the
//   frame decoder and valid until its next AVIStreamGetFrame or its close; it
//   is the frame shown at that position, null when decoding fails.
// - Positions are AVI sample numbers: frames for video, blocks (or chunks, for
//   streams without a fixed sample size) for audio, from AVIStreamStart up to
//   AVIStreamStart + AVIStreamLength.
// - One object is used by one thread at a time; different objects may be
//   used on different threads.
#pragma once

#include "win/types.h"
#include "win/gdi.h"
#include "win/mmsystem.h"

#define VFWAPI WINAPI

typedef const CLSID* LPCLSID;

// --- AVIFile ----------------------------------------------------------------

typedef struct IAVIFile* PAVIFILE;
typedef struct IAVIStream* PAVISTREAM;
typedef struct IGetFrame* PGETFRAME;

#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')
#define streamtypeMIDI mmioFOURCC('m', 'i', 'd', 's')
#define streamtypeTEXT mmioFOURCC('t', 'x', 't', 's')

#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_DENY_WRITE 0x00000020

#define AVISTREAMINFO_DISABLED 0x00000001
#define AVISTREAMINFO_FORMATCHANGES 0x00010000

#define AVISTREAMREAD_CONVENIENT (-1L)

// AVIStreamGetFrameOpen's wanted format: the decompressor's choice.
#define AVIGETFRAMEF_BESTDISPLAYFMT 1

typedef struct _AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;  // dwRate / dwScale = samples per second
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    CHAR szName[64];
} AVISTREAMINFOA, *LPAVISTREAMINFOA;
static_assert(sizeof(AVISTREAMINFOA) == 140);

#define MAKE_AVIERR(error) ((HRESULT)(0x80040000L | (0x4000 + (error))))
#define AVIERR_OK 0L
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_INTERNAL MAKE_AVIERR(104)
#define AVIERR_BADFLAGS MAKE_AVIERR(105)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADSIZE MAKE_AVIERR(107)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_COMPRESSOR MAKE_AVIERR(112)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define AVIERR_NODATA MAKE_AVIERR(115)
#define AVIERR_BUFFERTOOSMALL MAKE_AVIERR(116)
#define AVIERR_CANTCOMPRESS MAKE_AVIERR(117)
#define AVIERR_USERABORT MAKE_AVIERR(198)
#define AVIERR_ERROR MAKE_AVIERR(199)

void VFWAPI AVIFileInit();
void VFWAPI AVIFileExit();
HRESULT VFWAPI AVIFileOpenA(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, LPCLSID lpHandler);
ULONG VFWAPI AVIFileAddRef(PAVIFILE pfile);
ULONG VFWAPI AVIFileRelease(PAVIFILE pfile);
// fccType 0 takes the lParam-th stream of any type.
HRESULT VFWAPI AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam);

ULONG VFWAPI AVIStreamAddRef(PAVISTREAM pavi);
ULONG VFWAPI AVIStreamRelease(PAVISTREAM pavi);
// Copies min(lSize, 140) bytes of the stream's information.
HRESULT VFWAPI AVIStreamInfoA(PAVISTREAM pavi, LPAVISTREAMINFOA psi, LONG lSize);
LONG VFWAPI AVIStreamStart(PAVISTREAM pavi);
LONG VFWAPI AVIStreamLength(PAVISTREAM pavi);
// lpFormat null: *lpcbFormat receives the size. Otherwise *lpcbFormat is the
// buffer's size on entry and the bytes copied on return; a buffer smaller
// than the format is filled as far as it goes and gives AVIERR_BUFFERTOOSMALL.
HRESULT VFWAPI AVIStreamReadFormat(PAVISTREAM pavi, LONG lPos, LPVOID lpFormat, LONG* lpcbFormat);
// Reads lSamples samples from lStart (clamped to the stream's end). With no
// buffer, *plBytes and *plSamples receive what a read would give. A buffer too
// small for the whole range takes as many whole samples as fit;
// AVIERR_BUFFERTOOSMALL when not even one fits.
HRESULT VFWAPI AVIStreamRead(PAVISTREAM pavi, LONG lStart, LONG lSamples, LPVOID lpBuffer,
                             LONG cbBuffer, LONG* plBytes, LONG* plSamples);

// lpbiWanted null (or AVIGETFRAMEF_BESTDISPLAYFMT, or a 24-bit BI_RGB header)
// gives 24-bit BI_RGB frames. Null when no installed decompressor handles the
// stream's compression.
PGETFRAME VFWAPI AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER lpbiWanted);
LPVOID VFWAPI AVIStreamGetFrame(PGETFRAME pg, LONG lPos);
HRESULT VFWAPI AVIStreamGetFrameClose(PGETFRAME pg);

#define AVIStreamEnd(pavi) (AVIStreamStart(pavi) + AVIStreamLength(pavi))

// --- Installable compressors ------------------------------------------------

DECLARE_HANDLE(HIC);

#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')
#define ICTYPE_AUDIO mmioFOURCC('a', 'u', 'd', 'c')

#define ICMODE_COMPRESS 1
#define ICMODE_DECOMPRESS 2
#define ICMODE_FASTDECOMPRESS 3
#define ICMODE_QUERY 4
#define ICMODE_FASTCOMPRESS 5
#define ICMODE_DRAW 8

#define ICERR_OK 0L
#define ICERR_UNSUPPORTED (-1L)
#define ICERR_BADFORMAT (-2L)
#define ICERR_MEMORY (-3L)
#define ICERR_INTERNAL (-4L)
#define ICERR_BADFLAGS (-5L)
#define ICERR_BADPARAM (-6L)
#define ICERR_BADSIZE (-7L)
#define ICERR_BADHANDLE (-8L)
#define ICERR_ERROR (-100L)

// Finds an installed decompressor (the preferred handler first, then any
// other) that turns lpbiIn's compression into lpbiOut (null: any output).
// Returns an open handle to close with ICClose, or null.
HIC VFWAPI ICLocate(DWORD fccType, DWORD fccHandler, LPBITMAPINFOHEADER lpbiIn,
                    LPBITMAPINFOHEADER lpbiOut, WORD wFlags);
LRESULT VFWAPI ICClose(HIC hic);

// --- DrawDib ----------------------------------------------------------------

DECLARE_HANDLE(HDRAWDIB);

#define DDF_UPDATE 0x0002
#define DDF_SAME_HDC 0x0004
#define DDF_SAME_DRAW 0x0008
#define DDF_DONTDRAW 0x0010
#define DDF_ANIMATE 0x0020
#define DDF_BUFFER 0x0040
#define DDF_JUSTDRAWIT 0x0080
#define DDF_FULLSCREEN 0x0100
#define DDF_BACKGROUNDPAL 0x0200
#define DDF_NOTKEYFRAME 0x0400
#define DDF_HURRYUP 0x0800
#define DDF_HALFTONE 0x1000

HDRAWDIB VFWAPI DrawDibOpen();
// Stretches the source rectangle of a packed 24- or 32-bit BI_RGB DIB onto
// the destination rectangle of a device context (16, 24 or 32 bits), clipped
// to the device's pixels. lpBits null: the rows follow the header (and its
// colour table, if any). dxDst/dyDst -1: the source's size; dxSrc/dySrc -1:
// the whole bitmap. Source coordinates start at the bitmap's top-left. FALSE
// for a DIB it cannot read safely or a DC without reachable pixels.
BOOL VFWAPI DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                        LPBITMAPINFOHEADER lpbi, LPVOID lpBits, int xSrc, int ySrc, int dxSrc,
                        int dySrc, UINT wFlags);
BOOL VFWAPI DrawDibClose(HDRAWDIB hdd);
