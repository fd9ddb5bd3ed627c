// Index: the live-state registry, allocator and memory cap / life / running /
// registration and globals / calling. The runaway guard is script/ScriptGuard.cpp.
#include "script/ScriptState.h"

#include "core/Element.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/SettingKeys.h"
#include "io/File.h"
#include "script/DeferredCalls.h"
#include "script/ScriptGuard.h"
#include "script/ScriptSandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the live-state registry, allocator and memory cap ----

// Every open state, so that GetThis can refuse a pointer that names no state.
std::vector<ScriptState*> liveStates;

bool IsLive(const ScriptState* state) {
    return std::find(liveStates.begin(), liveStates.end(), state) != liveStates.end();
}

// What a block costs the process rather than the bytes asked for: the C
// library's blocks carry a word of bookkeeping and are rounded up to 16
// bytes, 32 at least. The many small blocks of strings and tables cost a
// third or more above their size, which a count of sizes would let a script
// take beyond its cap.
size_t BlockCost(size_t size) {
    return size == 0 ? 0 : std::max<size_t>(32, (size + sizeof(size_t) + 15) & ~size_t(15));
}

void ReportCapReached(ScriptState& state) {
    if (state.memoryCapReported) {
        return;
    }
    state.memoryCapReported = true;
    const char* call = GuardedCall::CurrentName(state);
    LogFormat("Script %s: its state reached its memory cap of %zu KB; what it asked for more fails as a "
              "script error",
              call ? call : "(engine)", state.memoryLimit >> 10);
}

// The allocator of every state: counts what each block costs and refuses
// growth past the cap while a script runs. Outside a protected call the
// engine itself pushes values, and a refusal there would end the process,
// so it is never refused.
void* Allocate(void* context, void* block, size_t oldSize, size_t newSize) {
    auto* state = static_cast<ScriptState*>(context);
    const size_t oldCost = BlockCost(oldSize);
    if (newSize == 0) {
        std::free(block);
        state->memoryUsed -= std::min(oldCost, state->memoryUsed);
        return nullptr;
    }
    const size_t newCost = BlockCost(newSize);
    if (newCost > oldCost && state->protectedDepth > 0 &&
        state->memoryUsed + (newCost - oldCost) > state->memoryLimit) {
        ReportCapReached(*state);
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown) {
        state->memoryUsed = state->memoryUsed - std::min(oldCost, state->memoryUsed) + newCost;
    }
    return grown;
}

// The cap a new state gets: the setting, in megabytes, when it is a sane one.
size_t ConfiguredMemoryLimit() {
    constexpr int32_t kSmallest = 1;
    constexpr int32_t kLargest = 1024;
    Var* var = globals ? globals->FindProperty(setting::kScriptMemoryMegabytes.name) : nullptr;
    if (!var || var->GetCount() < 1) {
        return ScriptState::kDefaultMemoryLimit;
    }
    const int32_t megabytes = var->GetInt(0);
    if (megabytes < kSmallest || megabytes > kLargest) {
        LogFormat("Setting %s: %d is no memory cap (%d to %d MB); using %zu MB",
                  setting::kScriptMemoryMegabytes.name, megabytes, kSmallest, kLargest,
                  ScriptState::kDefaultMemoryLimit >> 20);
        return ScriptState::kDefaultMemoryLimit;
    }
    return size_t(megabytes) << 20;
}

int DoNothingOnPanic(lua_State*) {
    return 0;
}

bool IsPrecompiled(const char* data, size_t size) {
    return size > 0 && data[0] == LUA_SIGNATURE[0];
}

// Compiles and runs one chunk; the stack is left as it was.
bool RunChunk(ScriptState& state, const char* data, size_t size, const char* chunkName, const char* logName) {
    lua_State* L = state.interpreter;
    if (!L) {
        LogFormat("Script %s: the script state is closed", logName);
        return false;
    }
    if (IsPrecompiled(data, size)) {
        LogFormat("Script %s: precompiled chunks are not accepted", logName);
        return false;
    }
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, data, size, chunkName) != 0) {
        ReportScriptError(state);
        lua_settop(L, base);
        return false;
    }
    int status = 0;
    {
        GuardedCall call(state, L, logName);
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    }
    if (status != 0) {
        ReportScriptError(state);
    }
    if (state.interpreter) {
        lua_settop(L, base);
    }
    return status == 0;
}

// Globals are read raw: a metatable on the globals table must not run here,
// outside any protected call.
void PushGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Sets the global `name` to the value on top of the stack (popped).
void PopIntoGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// Lua turns hooks off while a finaliser runs, so a finaliser written in Lua
// would loop out of the guard's reach when the state closes. Scripts cannot
// make one (script/ScriptSandbox.h); should a registered metatable have been
// given one all the same, it is dropped before closing. Finalisers written in
// C stay.
void DropScriptFinalisers(lua_State* L) {
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(L, -1)) {
            lua_pushliteral(L, "__gc");
            lua_rawget(L, -2);
            const bool writtenInLua = lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
            lua_pop(L, 1);
            if (writtenInLua) {
                lua_pushliteral(L, "__gc");
                lua_pushnil(L);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
    }
}

} // namespace

// ---- life ----

ScriptState::~ScriptState() {
    CloseScriptState(*this);
}

bool CreateScriptState(ScriptState& state) {
    CloseScriptState(state);
    state.memoryUsed = 0;
    state.memoryLimit = ConfiguredMemoryLimit();
    state.memoryCapReported = false;
    state.protectedDepth = 0;
    for (FrameHookWatch& watch : state.frameHooks) {
        watch = FrameHookWatch();
    }
    lua_State* L = lua_newstate(&Allocate, &state);
    if (!L) {
        LogLine("CreateScriptState: Lua could not allocate a state");
        return false;
    }
    lua_atpanic(L, &DoNothingOnPanic);
    OpenSandboxLibraries(L);
    state.interpreter = L;
    liveStates.push_back(&state);
    lua_pushlightuserdata(L, &state);
    PopIntoGlobal(L, "this");
    return true;
}

void CloseScriptState(ScriptState& state) {
    DropDeferredCalls(state);
    if (!state.interpreter) {
        return;
    }
    lua_State* L = state.interpreter;
    state.interpreter = nullptr;
    liveStates.erase(std::remove(liveStates.begin(), liveStates.end(), &state), liveStates.end());
    DropScriptFinalisers(L);
    GuardedCall closing(state, L, "closing its state");
    lua_close(L);
}

bool ChargeScriptMemory(ScriptState& state, size_t bytes) {
    if (state.memoryUsed + bytes > state.memoryLimit) {
        ReportCapReached(state);
        return false;
    }
    state.memoryUsed += bytes;
    return true;
}

void ReleaseScriptMemory(ScriptState& state, size_t bytes) {
    state.memoryUsed -= std::min(bytes, state.memoryUsed);
}

ScriptState* GetThis(lua_State* interpreter) {
    if (!interpreter) {
        return nullptr;
    }
    PushGlobal(interpreter, "this");
    void* pointer = nullptr;
    if (lua_islightuserdata(interpreter, -1)) {
        pointer = lua_touserdata(interpreter, -1);
    } else if (lua_type(interpreter, -1) == LUA_TUSERDATA) {
        pointer = lua_touserdata(interpreter, -1);
    }
    lua_pop(interpreter, 1);
    auto* state = static_cast<ScriptState*>(pointer);
    // A script cannot make a light user-data value, so a live state found
    // here is its own (or that of the state its coroutine runs in).
    return state && IsLive(state) ? state : nullptr;
}

// ---- running ----

bool RunScriptFile(const char* path, ScriptState& state) {
    if (!path) {
        return false;
    }
    File file;
    if (!file.Open(path, kFileRead | kFileBinary)) {
        return false;
    }
    const long length = file.Length();
    constexpr long kLargestScript = 64L << 20;
    if (length < 0 || length > kLargestScript) {
        LogFormat("Script %s: length %ld is not a script's", path, length);
        return false;
    }
    std::vector<char> text(size_t(length) + 1, '\0');
    if (length > 0 && !file.Read(text.data(), size_t(length))) {
        LogFormat("Script %s: could not be read", path);
        return false;
    }
    file.Close();
    std::string chunkName = std::string("@") + path;
    return RunChunk(state, text.data(), size_t(length), chunkName.c_str(), path);
}

bool RunScriptText(const char* text, ScriptState& state) {
    if (!text) {
        return false;
    }
    return RunChunk(state, text, std::strlen(text), text, text);
}

// ---- registration and globals ----

void RegisterFunction(const char* name, ScriptState& state, ScriptFunction function) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_pushcfunction(state.interpreter, function);
    PopIntoGlobal(state.interpreter, name);
}

void SetGlobalNumber(const char* name, double value, ScriptState& state) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_pushnumber(state.interpreter, value);
    PopIntoGlobal(state.interpreter, name);
}

void SetGlobalString(const char* name, const char* value, ScriptState& state) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_pushstring(state.interpreter, value ? value : "");
    PopIntoGlobal(state.interpreter, name);
}

void SetGlobalPointer(const char* name, ScriptState& state, void* pointer) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_pushlightuserdata(state.interpreter, pointer);
    PopIntoGlobal(state.interpreter, name);
}

void NewGlobalTable(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_newtable(state.interpreter);
    PopIntoGlobal(state.interpreter, name);
}

void SetTableString(ScriptState& state, const char* table, const char* key, const char* value) {
    lua_State* L = state.interpreter;
    if (!L || !table || !key) {
        return;
    }
    PushGlobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, key);
        lua_pushstring(L, value ? value : "");
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

bool GetGlobalBool(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return false;
    }
    PushGlobal(state.interpreter, name);
    const bool value = lua_toboolean(state.interpreter, -1) != 0;
    lua_pop(state.interpreter, 1);
    return value;
}

float GetGlobalNumber(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return 0.0f;
    }
    PushGlobal(state.interpreter, name);
    const float value =
        lua_type(state.interpreter, -1) == LUA_TNUMBER ? float(lua_tonumber(state.interpreter, -1)) : 0.0f;
    lua_pop(state.interpreter, 1);
    return value;
}

int32_t GetGlobalInteger(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return 0;
    }
    PushGlobal(state.interpreter, name);
    const int32_t value =
        lua_type(state.interpreter, -1) == LUA_TNUMBER ? int32_t(lua_tointeger(state.interpreter, -1)) : 0;
    lua_pop(state.interpreter, 1);
    return value;
}

void* GetGlobalPointer(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return nullptr;
    }
    PushGlobal(state.interpreter, name);
    void* value =
        lua_islightuserdata(state.interpreter, -1) ? lua_touserdata(state.interpreter, -1) : nullptr;
    lua_pop(state.interpreter, 1);
    return value;
}

// ---- calling ----

bool HasGlobal(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return false;
    }
    lua_settop(state.interpreter, 0);
    PushGlobal(state.interpreter, name);
    return !lua_isnil(state.interpreter, -1);
}

void PrepareCall(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return;
    }
    lua_settop(state.interpreter, 0);
    PushGlobal(state.interpreter, name);
}

void PushNumber(ScriptState& state, double value) {
    if (state.interpreter) {
        lua_pushnumber(state.interpreter, value);
    }
}

void PushString(ScriptState& state, const char* value) {
    if (state.interpreter) {
        lua_pushstring(state.interpreter, value ? value : "");
    }
}

bool CallPrepared(ScriptState& state, int32_t argumentCount, int32_t resultCount, const char* name) {
    lua_State* L = state.interpreter;
    if (!L || argumentCount < 0 || lua_gettop(L) < argumentCount + 1) {
        return false;
    }
    int status = 0;
    {
        GuardedCall call(state, L, name);
        status = lua_pcall(L, argumentCount, resultCount, 0);
    }
    if (status != 0) {
        return ReportScriptError(state);
    }
    return true;
}

bool CallHook(const char* name, ScriptState& state) {
    if (!HasGlobal(name, state)) {
        if (state.interpreter) {
            lua_settop(state.interpreter, 0);
        }
        return false;
    }
    return CallPrepared(state, 0, 0, name);
}

bool ReportScriptError(ScriptState& state) {
    lua_State* L = state.interpreter;
    if (!L) {
        return false;
    }
    if (lua_gettop(L) == 0) {
        LogLine("Script error without a message");
        return false;
    }
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
        LogLine(lua_tostring(L, -1));
    } else {
        LogFormat("Script error (the error value is a %s)", luaL_typename(L, -1));
    }
    lua_pop(L, 1);
    return false;
}

const char* TopString(lua_State* interpreter) {
    const int top = lua_gettop(interpreter);
    if (top > 0 && (lua_type(interpreter, top) == LUA_TSTRING || lua_type(interpreter, top) == LUA_TNUMBER)) {
        return lua_tostring(interpreter, top);
    }
    const char* got = top > 0 ? luaL_typename(interpreter, top) : "no value";
    luaL_error(interpreter, "%s expected, got %s", "string", got);
    return nullptr;
}

Element* CheckedElement(lua_State* interpreter, int index, Scene* scene) {
    if (!scene || !lua_islightuserdata(interpreter, index)) {
        return nullptr;
    }
    const void* pointer = lua_touserdata(interpreter, index);
    if (!pointer) {
        return nullptr;
    }
    for (const auto& entry : scene->Elements().Entries()) {
        if (entry.value == pointer) {
            return entry.value;
        }
    }
    return nullptr;
}
