// What the machine's COM objects share: the QueryInterface of an object that
// answers one interface besides IUnknown.
#pragma once

#include "win/com.h"

namespace platform {

// `self` with a new reference for IID_IUnknown or `own`, else E_NOINTERFACE.
// A null `object` answers `noPointer`: E_POINTER, or the older DirectX
// interfaces' own invalid-parameter code.
template <class Interface>
HRESULT answerQuery(Interface* self, REFIID own, REFIID iid, void** object, HRESULT noPointer = E_POINTER) {
    if (!object) return noPointer;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == own)) return E_NOINTERFACE;
    self->AddRef();
    *object = self;
    return S_OK;
}

}  // namespace platform
