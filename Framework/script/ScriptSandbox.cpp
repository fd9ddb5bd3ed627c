/*
 * Opens a reduced set of Lua libraries: base, table, string and math, plus an os table holding
 * only clock readers. Base functions that read files are removed, and load and loadstring are
 * replaced by versions that refuse precompiled chunks. collectgarbage is wrapped, and the string
 * metatable is locked. The stack is left as it was found.
 */
#include "script/ScriptSandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstring>

namespace {

bool IsPrecompiled(const char* text, size_t size) {
    return size > 0 && text[0] == LUA_SIGNATURE[0];
}

// What load and loadstring answer: the compiled function, or nil and the message.
int CompileText(lua_State* L, const char* text, size_t size, const char* chunkName) {
    if (IsPrecompiled(text, size)) {
        lua_pushnil(L);
        lua_pushliteral(L, "precompiled chunks are not accepted");
        return 2;
    }
    if (luaL_loadbuffer(L, text, size, chunkName) != 0) {
        lua_pushnil(L);
        // The loader left its message on top; sliding nil under it gives the nil, message pair.
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// loadstring(text [, chunkname])
int LoadString(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    // As in the standard loadstring, the chunk name defaults to the text itself.
    const char* chunkName = luaL_optstring(L, 2, text);
    return CompileText(L, text, size, chunkName);
}

// load(reader [, chunkname]): the reader's pieces are joined before anything
// is compiled, so the chunk is checked whole like a text.
int LoadFromReader(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    // Trims the stack to the reader and the name, so that the buffer's slots and each piece the
    // reader returns start right above them.
    lua_settop(L, 2);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        // A nil or empty piece ends reading; an error raised by the reader is not caught here.
        if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) {
            return luaL_error(L, "reader function must return a string");
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    return CompileText(L, text, size, chunkName);
}

// collectgarbage([option [, argument]]) for the options that leave the
// collector running as configured; upvalue 1 is the library's own function.
int CollectGarbage(lua_State* L) {
    const char* option = luaL_optstring(L, 1, "collect");
    static const char* const kAllowed[] = {"collect", "count", "step"};
    bool allowed = false;
    for (const char* name : kAllowed) {
        // The option must match exactly; any other, such as "stop", raises an error.
        allowed = allowed || std::strcmp(option, name) == 0;
    }
    if (!allowed) {
        return luaL_error(L, "collectgarbage(\"%s\") is not available to scripts", option);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    // The library's own function is put beneath the arguments, gets all of them, and its results
    // are returned unchanged.
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    // Openers run through a Lua call with their library name as the argument, as luaL_openlibs
    // does.
    lua_call(L, 1, 0);
}

void SetGlobalFunction(lua_State* L, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void RemoveGlobal(lua_State* L, const char* name) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void RestrictBase(lua_State* L) {
    RemoveGlobal(L, "dofile");
    RemoveGlobal(L, "loadfile");
    RemoveGlobal(L, "newproxy");
    SetGlobalFunction(L, "load", &LoadFromReader);
    SetGlobalFunction(L, "loadstring", &LoadString);
    // The original collectgarbage is captured as the closure's upvalue before the wrapper replaces
    // the global.
    lua_getfield(L, LUA_GLOBALSINDEX, "collectgarbage");
    lua_pushcclosure(L, &CollectGarbage, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "collectgarbage");
}

// The os table holds only the clock readers; the library's registry entry
// is replaced too, so no path leads to the full table.
void OpenClockOnlyOs(lua_State* L) {
    lua_pushcfunction(L, luaopen_os);
    lua_pushstring(L, LUA_OSLIBNAME);
    // Keeps one result, the full os table, from which the listed readers are copied into a new
    // table.
    lua_call(L, 1, 1);
    lua_newtable(L);
    static const char* const kClockReaders[] = {"time", "clock", "date", "difftime"};
    for (const char* name : kClockReaders) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, LUA_OSLIBNAME);
    }
    // Pops the full table, the new table and the _LOADED value, which is pushed even when it is
    // not a table.
    lua_pop(L, 3);
}

void ProtectStringMetatable(lua_State* L) {
    lua_pushliteral(L, "");
    // All strings share one metatable, reached here through an empty literal; when there is none,
    // nothing is pushed and only the literal is popped.
    if (lua_getmetatable(L, -1)) {
        ProtectMetatable(L);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace

void OpenSandboxLibraries(lua_State* L) {
    const int base = lua_gettop(L);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenClockOnlyOs(L);
    RestrictBase(L);
    ProtectStringMetatable(L);
    lua_settop(L, base);
}

void ProtectMetatable(lua_State* L) {
    // Expects the metatable on top of the stack. With __metatable set, getmetatable answers false
    // instead of the table.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
}
