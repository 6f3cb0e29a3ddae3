/*
 * Static storage zeroes the tracks: names start empty, handles null.
 */
#include "shell/media_track.h"

MediaTrack mediaTracks[mediaTrackCount];
