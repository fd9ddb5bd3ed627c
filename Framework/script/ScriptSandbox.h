#pragma once
// The libraries a script state opens. Scripts come with the game's data, and
// games built on this engine are shared as data: a script may do what the
// game's rules need and nothing a program could do to the player's machine.
// Every state the engine makes from data opens its libraries here and only
// here, so this is the one place to audit.
//
// Kept:
//   base      without dofile and loadfile (they read any file), without
//             newproxy (the one way for a script to get a finaliser, and Lua
//             runs finalisers with hooks off, out of the runaway guard's
//             reach); load and loadstring accept text only, never
//             precompiled chunks (the loader does not verify byte code);
//             collectgarbage keeps "collect", "count" and "step" and refuses
//             the options that stop or slow the collector. coroutine comes
//             with base.
//   string, table, math   pure computation.
//   os        time, clock, date and difftime only: reading the clock.
// Not opened: io (files, processes), package and require (native libraries),
// debug (hooks, registry, any metatable, locals of other functions).
//
// The metatables a script can reach are protected: getmetatable("") gives
// false, and the strings' metatable cannot be changed. The engine hands out
// only light user-data values, which have no metatable; a binding that ever
// hands out a full user-data value protects its metatable the same way
// (ProtectMetatable).

struct lua_State;

/// Opens the libraries above in a fresh state, with the protections above.
/// Runs no script; raises only when Lua runs out of memory.
void OpenSandboxLibraries(lua_State* interpreter);

/// Gives the metatable on top of the stack a "__metatable" field, so that
/// getmetatable returns false and setmetatable refuses the value. The table
/// stays on the stack.
void ProtectMetatable(lua_State* interpreter);
