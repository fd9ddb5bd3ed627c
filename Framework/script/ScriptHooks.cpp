/*
 * Calls global Lua functions of a ScriptState as hooks and reads globals as text. Each hook call
 * first checks the global with a raw lookup, then goes through PrepareCall and CallPrepared,
 * reading at most one result before emptying the stack. Per-frame hooks also hold a slot in the
 * state's frameHooks that counts slow calls in a row. The last two functions work on text alone.
 */
#include "script/ScriptHooks.h"

#include "core/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration frameHookShare =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameHookShareSeconds));
int32_t frameHookSlowFrames = kFrameHookSlowFrames;

// The watch of the per-frame hook `name`, taking a free one the first time;
// null when the state already watches as many hooks as it can.
FrameHookWatch* WatchOf(const char* name, ScriptState& state) {
    FrameHookWatch* unused = nullptr;
    // The whole array is searched before a free slot is taken, so a name already watched keeps its
    // slot. Names are compared only up to the length that snprintf cuts a new name to.
    for (FrameHookWatch& watch : state.frameHooks) {
        if (watch.name[0] == '\0') {
            unused = unused ? unused : &watch;
        } else if (std::strncmp(watch.name, name, sizeof watch.name - 1) == 0) {
            return &watch;
        }
    }
    if (unused) {
        std::snprintf(unused->name, sizeof unused->name, "%s", name);
    }
    return unused;
}

void PushRawGlobal(lua_State* L, const char* name) {
    // A raw get reads the globals table without its metamethods, so looking up a hook runs no
    // script code.
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

} // namespace

bool IsGlobalFunction(const char* name, ScriptState& state) {
    if (!state.interpreter || !name) {
        return false;
    }
    PushRawGlobal(state.interpreter, name);
    const bool function = lua_isfunction(state.interpreter, -1);
    lua_pop(state.interpreter, 1);
    return function;
}

bool CallFrameHook(const char* name, ScriptState& state) {
    if (!name || !*name) {
        return false;
    }
    FrameHookWatch* watch = WatchOf(name, state);
    if (!watch) {
        LogFormat("Script hook %s: too many per-frame hooks in one state; not called", name);
        return false;
    }
    if (watch->disabled) {
        return false;
    }
    const Clock::time_point started = Clock::now();
    const bool ran = CallHook(name, state);
    // Any call within its share resets the count, so only slow frames in a row add up. With the
    // defaults, a hook taking 60 ms in each of 20 frames is disabled on the 20th, while a single
    // 40 ms frame in between starts the count again.
    watch->slowFrames = Clock::now() - started > frameHookShare ? watch->slowFrames + 1 : 0;
    if (watch->slowFrames >= frameHookSlowFrames) {
        watch->disabled = true;
        LogFormat("Script hook %s disabled: it took more than %.0f ms in each of %d frames in a row", name,
                  std::chrono::duration<double, std::milli>(frameHookShare).count(), frameHookSlowFrames);
    }
    return ran;
}

void SetFrameHookLimit(double seconds, int32_t frames) {
    frameHookShare = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    frameHookSlowFrames = frames;
}

bool CallHookWithText(const char* name, const char* argument, ScriptState& state) {
    if (!IsGlobalFunction(name, state)) {
        return false;
    }
    PrepareCall(name, state);
    // A null argument passes no argument at all, not nil.
    if (argument) {
        PushString(state, argument);
    }
    return CallPrepared(state, argument ? 1 : 0, 0, name);
}

bool CallHookForBool(const char* name, ScriptState& state, bool& answer) {
    answer = false;
    if (!IsGlobalFunction(name, state)) {
        return false;
    }
    PrepareCall(name, state);
    if (CallPrepared(state, 0, 1, name)) {
        answer = lua_toboolean(state.interpreter, -1) != 0;
        // The answer is read before the stack is emptied; the function still returns true when the
        // call failed, because the hook is defined.
        lua_settop(state.interpreter, 0);
    }
    return true;
}

bool CallHookForBool(const char* name, ScriptState& state) {
    bool answer = false;
    CallHookForBool(name, state, answer);
    return answer;
}

String CallHookForText(const char* name, ScriptState& state) {
    if (!IsGlobalFunction(name, state)) {
        return String();
    }
    PrepareCall(name, state);
    String out;
    if (CallPrepared(state, 0, 1, name)) {
        const int type = lua_type(state.interpreter, -1);
        // Numbers come back as text from lua_tostring; any other type leaves the result empty.
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            out = String(lua_tostring(state.interpreter, -1));
        }
        lua_settop(state.interpreter, 0);
    }
    return out;
}

bool GetGlobalText(const char* name, ScriptState& state, String& out) {
    if (!state.interpreter || !name) {
        return false;
    }
    lua_State* L = state.interpreter;
    PushRawGlobal(L, name);
    bool found = true;
    switch (lua_type(L, -1)) {
    case LUA_TSTRING:
    case LUA_TNUMBER:
        out = String(lua_tostring(L, -1));
        break;
    case LUA_TBOOLEAN:
        out = String(lua_toboolean(L, -1) ? "true" : "false");
        break;
    default:
        found = false;
        break;
    }
    lua_pop(L, 1);
    return found;
}

String QuotedScriptString(const char* text) {
    std::string out = "\"";
    // A null text gives just a pair of quotes; bytes other than the four escaped ones are copied
    // as they are.
    for (const char* c = text ? text : ""; *c; ++c) {
        switch (*c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += *c; break;
        }
    }
    out += '"';
    return String(out.c_str());
}

bool CheckScriptSyntax(const char* text, size_t size, const char* name, String& error) {
    // Text whose first byte matches Lua's binary signature is refused before any interpreter is
    // made.
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        error = "precompiled chunks are not accepted";
        return false;
    }
    // The fresh state has no libraries opened, so the chunk is only compiled, never run, and the
    // state is closed either way.
    lua_State* L = luaL_newstate();
    if (!L) {
        error = "no memory for a script state";
        return false;
    }
    // A leading @ makes Lua show the name as a file name in its messages.
    const std::string chunk = std::string("@") + (name ? name : "?");
    const bool compiles = luaL_loadbuffer(L, text, size, chunk.c_str()) == 0;
    if (!compiles) {
        const char* message = lua_tostring(L, -1);
        error = String(message ? message : "does not compile");
    }
    lua_close(L);
    return compiles;
}
