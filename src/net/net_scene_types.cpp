/*
 * Registers HttpClient as a scene component and ties its time-out, answer size and low-speed
 * members to fields of the same names.
 */
#include "net/net_scene_types.h"

#include "engine/scene/scene_types.h"
#include "net/http_client.h"

void RegisterNetSceneTypes(engine::SceneTypes& types) {
  using Zerun::Net::HttpClient;
  types.ComponentType<HttpClient>("HttpClient")
      .Field("timeoutMs", &HttpClient::timeoutMs)
      .Field("maxResponseBytes", &HttpClient::maxResponseBytes)
      .Field("lowSpeedBytesPerSecond", &HttpClient::lowSpeedBytesPerSecond)
      .Field("lowSpeedSeconds", &HttpClient::lowSpeedSeconds);
}
