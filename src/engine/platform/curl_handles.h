// Owners of libcurl's handles: easy and multi handles, header lists, parsed addresses. Inside the
// platform library.
#pragma once

#include <curl/curl.h>

#include <new>
#include <string>

#include "engine/unique_handle.h"

namespace engine::detail {

using CurlEasy = UniqueHandle<CURL, &curl_easy_cleanup>;
using CurlMulti = UniqueHandle<CURLM, &curl_multi_cleanup>;
using CurlHeaderList = UniqueHandle<curl_slist, &curl_slist_free_all>;
using CurlUrl = UniqueHandle<CURLU, &curl_url_cleanup>;

// libcurl answers null when it runs out of memory, and keeps the list as it was; a list that was empty
// gets a head, a longer one keeps its own.
inline void AppendHeader(CurlHeaderList& list, const std::string& line) {
  curl_slist* extended = curl_slist_append(list.get(), line.c_str());
  if (extended == nullptr) throw std::bad_alloc();
  if (!list) list.reset(extended);
}

}  // namespace engine::detail
