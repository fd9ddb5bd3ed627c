f = loadstring("return 1") f() loadstring(string.dump(f)) load(function() return nil end)
local n = 0 load(function() n = n + 1 if n < 3 then return "x = " .. n end end)
collectgarbage() collectgarbage("count") collectgarbage("step", 10) pcall(collectgarbage, "stop")
pcall(function() getmetatable("").__index = nil end) os.date("*t") os.time() os.clock()
