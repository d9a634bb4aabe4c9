-- Sends a GET to the server at arg[1], then a POST from the GET's callback, and prints what came back:
-- the status, one header and the body of each answer.
local base = arg[1]
local client = Host.Zerun.Net.HttpClient.Instance
client:GetAsync(base .. "/greeting", function(resp)
  print("GET", resp.statusCode, resp.headers:Get("X-Greeting"), resp.content)
  local req = {
    method = "POST",
    url = base .. "/echo",
    headers = { { Key = "content-type", Value = "text/plain" } },
    content = "ping",
  }
  client:LuaSendAsync(req, function(answer)
    print("POST", answer.statusCode, answer.headers:Get("X-Seen-Type"), answer.content)
  end)
end)
