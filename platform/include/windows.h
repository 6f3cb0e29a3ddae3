// The platform's whole Windows-like interface, as the saver sees it.
// Each service is declared in its own header under win/.
#pragma once

#include "win/types.h"
#include "win/entry.h"
#include "win/kernel.h"
#include "win/crt.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/sysparams.h"
#include "win/user.h"
#include "win/commctrl.h"
#include "win/resources.h"
#include "win/shell.h"
#include "win/gdi.h"
#include "win/modules.h"
#include "win/com.h"
#include "win/ddraw.h"
#include "win/dinput.h"
#include "win/dsound.h"
#include "win/mmsystem.h"
#include "win/vfw.h"
