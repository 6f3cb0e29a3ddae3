// COM start and end, and the one class this machine's COM can create.
#include <mutex>
#include <thread>
#include <unordered_map>

#include "modules/directx_installation.h"
#include "modules/com_object.h"
#include "win/com.h"

namespace {

// Only answers whether it exists: created by a program to find out whether
// DirectMusic is installed, then released.
class DirectMusicObject final : public IDirectMusic {
public:
    DirectMusicObject() { ++platform::machine().service<platform::DirectXUsage>().musicObjects; }

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        return platform::answerQuery<IDirectMusic>(this, IID_IDirectMusic, iid, object);
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    ~DirectMusicObject() { --platform::machine().service<platform::DirectXUsage>().musicObjects; }
    std::atomic<ULONG> refs_{1};
};

// COM is initialised per thread: CoInitialize calls not yet undone, by thread.
struct ComThreads : platform::MachineService {
    std::mutex lock;
    std::unordered_map<std::thread::id, int> depth;
};

// Adds `change` to this thread's depth and answers the depth before.
int changeDepth(int change) {
    ComThreads& threads = platform::machine().service<ComThreads>();
    std::lock_guard<std::mutex> guard(threads.lock);
    int& depth = threads.depth[std::this_thread::get_id()];
    const int before = depth;
    depth += change;
    if (depth == 0) threads.depth.erase(std::this_thread::get_id());
    return before;
}

}  // namespace

HRESULT WINAPI CoInitialize(LPVOID reserved) {
    ++platform::machine().service<platform::DirectXUsage>().comInitializations;
    return changeDepth(+1) == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
    if (changeDepth(0) == 0) return;
    changeDepth(-1);
    --platform::machine().service<platform::DirectXUsage>().comInitializations;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsContext, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (changeDepth(0) == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    const platform::DirectXInstallation& installed = platform::machine().service<platform::DirectXInstallation>();
    if (!(clsid == CLSID_DirectMusic) || !installed.hasDirectMusic) return REGDB_E_CLASSNOTREG;
    if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    auto* music = new DirectMusicObject();
    const HRESULT result = music->QueryInterface(iid, object);
    music->Release();
    return result;
}
