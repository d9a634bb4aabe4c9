-- A tour of the platform services when the host runs with the Android platform's (zerun-host run
-- --platform android): each answer comes back on a later frame and is printed. Tokens, codes and
-- signatures are never printed, only that they came.
local Platform = {}

local function say(text) print("[platform] " .. text) end

function Platform.tour()
  local device = Host.Plexa.PlatformInterface
  if device.HostPlatform ~= "android" then return false end
  local facts = device.Instance
  say(string.format("locale %s, language %s, country %s, device %s", facts:Locale(), facts:Language(),
    facts:Country(), facts:Name()))
  Host.OAID.Register()
  say("advertising identifier " .. Host.OAID.GetOAID())
  say(string.format("memory used: %.1f MB", Host.Zerun.Common.SystemUtil.GetMemoryUsed() / 1048576))

  Host.TapTap.Init()
  Host.TapTap.Login(function(account)
    if account then
      say("signed in to the store as " .. account.name .. " (union id " .. account.unionId .. ")")
    else
      say("store sign-in ended without an account")
    end
  end)

  ---@type SDKHelperSecVerify
  local verify = Host.SDKHelperSecVerify.Instance
  verify:PreVerify(function(ok)
    say("phone pre-verification: " .. tostring(ok))
    verify:Verify(function(verified, data)
      say(string.format("phone verification: %s, %d characters of operator tokens for the server", tostring(verified),
        #data))
    end)
  end)
  say("SMS country code " .. Host.SDKHelperSMS.Instance:GetCountryCode())

  Host.APAgent.Init(function(result) say("Alipay payment ended: " .. result) end)
  Host.WXAgent.Init("wx-demo-app", "demo-partner", function(code) say("WeChat Pay payment ended: code " .. code) end)
  Host.Zerun.PM.DefaultPaymentMethodSelector():OnShow(6, function(method)
    say("payment method chosen: " .. method)
    if method == 2 then
      Host.APAgent.Pay("demo-order")
    else
      Host.WXAgent.Pay("demo-prepay", "demo-sign", "demo-nonce", tostring(os.time()))
    end
  end)
  say("QQ group joined: " .. tostring(Host.QQ.QQManager.JoinQQGroup("demo-group")))
  return true
end

return Platform
