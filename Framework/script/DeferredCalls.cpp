#include "script/DeferredCalls.h"

#include "core/FrameTime.h"
#include "script/ScriptState.h"

#include <string>
#include <vector>

namespace {

struct DeferredCall {
    std::string code;
    float delay = 0.0f;
    ScriptState* target = nullptr;
    bool flag = true;
};

// What a call costs its target's memory cap while it waits.
size_t Cost(size_t codeLength) {
    return sizeof(DeferredCall) + codeLength + 1;
}

std::vector<DeferredCall> calls;
// The walk in progress (null when none): its position and the end of the
// calls it takes. Removals before either move it down, so the walk neither
// skips nor repeats a call; calls appended during the walk lie past its end.
size_t* walkPosition = nullptr;
size_t* walkEnd = nullptr;

// Takes call `i` out of the list, keeping the walk in progress in step.
DeferredCall TakeCall(size_t i) {
    DeferredCall call = std::move(calls[i]);
    calls.erase(calls.begin() + std::ptrdiff_t(i));
    if (walkPosition && i < *walkPosition) {
        --*walkPosition;
    }
    if (walkEnd && i < *walkEnd) {
        --*walkEnd;
    }
    ReleaseScriptMemory(*call.target, Cost(call.code.size()));
    return call;
}

template <typename Predicate> void RemoveCalls(Predicate remove) {
    for (size_t i = 0; i < calls.size();) {
        if (remove(calls[i])) {
            TakeCall(i);
        } else {
            ++i;
        }
    }
}

} // namespace

void PostDeferredCall(const char* code, float delay, ScriptState& state, bool flag) {
    if (!code || !state.IsOpen()) {
        return;
    }
    std::string text(code);
    if (!ChargeScriptMemory(state, Cost(text.size()))) {
        return;
    }
    calls.push_back(DeferredCall{std::move(text), delay, &state, flag});
}

void RunDeferredCalls() {
    if (walkPosition) {
        return; // a deferred call's own text cannot start a second walk
    }
    const float step = frameTime;
    size_t position = 0;
    size_t end = calls.size();
    walkPosition = &position;
    walkEnd = &end;
    while (position < end) {
        DeferredCall& call = calls[position];
        call.delay -= step;
        if (call.delay > 0.0f) {
            ++position;
            continue;
        }
        // Out of the list before it runs: its text may post, clear or close.
        DeferredCall due = TakeCall(position);
        if (due.target->IsOpen()) {
            RunScriptText(due.code.c_str(), *due.target);
        }
    }
    walkPosition = nullptr;
    walkEnd = nullptr;
}

void ClearDeferredCalls() {
    RemoveCalls([](const DeferredCall&) { return true; });
}

void DropDeferredCalls(const ScriptState& state) {
    RemoveCalls([&state](const DeferredCall& call) { return call.target == &state; });
}

size_t DeferredCallCount() {
    return calls.size();
}
