/*
 * Answers HTTP requests on loopback from a published tree: GET returns files, POST plays the
 * catalogue version service, and the options add deliberate faults. Bind must come before Listen,
 * which serves on the socket Bind opened, and before Origin is used, which needs the stored port.
 * Handle numbers each request, fails the first ones if asked, passes the others to Get or
 * VersionService by method, and logs one line. Both read catalogue.txt and the server address
 * files again when needed, so a republished tree shows without a restart. Requests can run in
 * parallel, hence the atomic counters and the log mutex.
 */
#include "devcdn/dev_cdn.h"

#include <httplib.h>
#include <sys/socket.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "update/catalogue.h"
#include "update/server_address.h"
#include "update/update_error.h"
#include "update/version_service.h"

namespace fs = std::filesystem;

namespace devcdn {

namespace {

constexpr const char* kDefaultServicePath = "/catalogue/version";

// Gives nullopt when the file cannot be opened, and an empty string for an empty file, so callers
// can tell the two apart. Binary mode keeps the bytes exact, which the content digests depend on.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  while (!text.empty() && blank(text.front())) text.erase(text.begin());
  return text;
}

// Changes ASCII letters only, so the result does not depend on the process locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// "https://host:1/a/b" -> ("https://host:1", "/a/b"); no origin for what is not an absolute address.
std::pair<std::string, std::string> SplitOrigin(const std::string& address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string::npos) return {{}, address};
  const std::size_t path = address.find('/', scheme + 3);
  if (path == std::string::npos) return {address, "/"};
  return {address.substr(0, path), address.substr(path)};
}

// Content digest: two hex digits, "/", 38 hex digits.
bool IsContentDigest(std::string_view text) {
  // The length test comes first, so text[2] is read only when it exists. 2 + 1 + 38 characters
  // make 41; upper-case hex digits are refused below.
  if (text.size() != 41 || text[2] != '/') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i != 2 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

nlohmann::ordered_json RefusalTexts(const std::string& title, const std::string& msg,
                                    const std::string& link) {
  nlohmann::ordered_json texts{{"title", title}, {"msg", msg}};
  // An empty link leaves the member out altogether instead of sending an empty string.
  if (!link.empty()) texts["link"] = link;
  return texts;
}

}  // namespace

// What Get and VersionService hand back to Handle. It is filled by position, as in {405, "...",
// "text/plain", {}}, so the order of the fields matters.
struct DevCdn::Answer {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::string note;  // for the log line: why, when it is not plain
};

DevCdn::DevCdn(Options options, LogSink log)
    : options_(std::move(options)), log_(std::move(log)), server_(std::make_unique<httplib::Server>()) {
  std::error_code error;
  if (!fs::is_directory(options_.root, error))
    throw std::runtime_error("not a folder: " + options_.root.string() +
                             " (publish one with zerun-publish --cdn)");
  // Get compares resolved file paths with this prefix, so the root must have its own symbolic
  // links resolved too.
  canonicalRoot_ = fs::canonical(options_.root);
  // A --corrupt that names nothing would let a test pass without its fault: refuse it while the tree
  // has a catalogue to check against.
  if (const std::string digest = CatalogueDigest(); !digest.empty() && !options_.corrupt.empty()) {
    update::Catalogue catalogue;
    for (const auto& entry : fs::recursive_directory_iterator(canonicalRoot_)) {
      const std::string relative = fs::relative(entry.path(), canonicalRoot_).generic_string();
      // The digest is the tail of the object's path, so the first regular file ending with it is
      // taken as the catalogue. If there is none, the catalogue stays empty and each module name
      // given is refused below.
      if (entry.is_regular_file() && relative.ends_with(digest)) {
        if (auto text = ReadFile(entry.path())) update::LuaTableToDictionary(*text, catalogue);
        break;
      }
    }
    for (const std::string& name : options_.corrupt) {
      if (name != "catalogue" && !catalogue.Contains("scripts/" + name))
        throw std::runtime_error("--corrupt " + name + ": the tree's catalogue has no module of that name");
    }
  }

  // Answers go out at once: with Nagle's algorithm on, a body written after its headers waits for the
  // client's delayed acknowledgement, tens of milliseconds a request.
  server_->set_tcp_nodelay(true);
  // Not the library's SO_REUSEPORT: a second server on a taken port would silently share its requests.
  server_->set_socket_options([](socket_t sock) {
    // Lets a restarted server take its port again while connections of the previous run are still
    // in TIME_WAIT.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  };
  // The same handler takes these methods at any path, so faults, counting and logging cover them
  // alike, and Handle itself answers 405 to what it does not serve.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  server_->Options(".*", handler);
}

DevCdn::~DevCdn() = default;

int DevCdn::Bind() {
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else if (server_->bind_to_port("127.0.0.1", options_.port)) {
    port_ = options_.port;
  }
  // A failed bind leaves port_ at 0 or sets it to a negative number, so one test covers both ways
  // of binding.
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(options_.port));
  return port_;
}

bool DevCdn::Listen() {
  return server_->listen_after_bind();
}

void DevCdn::Stop() {
  server_->stop();
}

void DevCdn::Handle(const httplib::Request& request, httplib::Response& response) {
  // The increment hands each request its own number, starting at 1, even when several arrive
  // together. With failFirst 2, requests 1 and 2 fail and request 3 is answered normally.
  const int number = ++requests_;
  std::string line = request.method + " " + request.path + " ";
  if (number <= options_.failFirst) {
    const std::string which = "fault " + std::to_string(number) + " of " + std::to_string(options_.failFirst);
    if (options_.failWith == Options::Fault::Status500) {
      response.status = 500;
      response.set_content("fault injected by --fail-first\n", "text/plain");
      line += "500 (" + which + ")";
    } else {
      // The status line and headers go out announcing a body; then the connection closes.
      response.status = 200;
      // 1024 bytes are announced, but the provider returns false without writing any, which makes
      // httplib give up on the response. The client sees a truncated body, not an error status.
      response.set_content_provider(1024, "application/octet-stream",
                                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      line += "dropped (" + which + ")";
    }
  } else {
    Answer answer;
    if (request.method == "GET") {
      answer = Get(request.path);
    } else if (request.method == "POST") {
      answer = VersionService(request);
    } else {
      answer = {405, "only GET and the version service's POST are served\n", "text/plain", {}};
    }
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType);
    line += std::to_string(answer.status);
    if (!answer.note.empty()) line += " (" + answer.note + ")";
  }
  // The sink is called under the lock, so it needs no locking of its own and lines from parallel
  // requests do not mix.
  const std::lock_guard lock(logMutex_);
  log_(line);
}

DevCdn::Answer DevCdn::Get(const std::string& path) {
  // httplib has decoded the path: refuse whatever could name something outside the tree.
  const Answer notFound{404, "not found: " + path + "\n", "text/plain", {}};
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
      path.find('\\') != std::string::npos) {
    return notFound;
  }
  // Walks the path segment by segment. For "/a/../b" it sees "a", then "..", and refuses; a name
  // such as "a..b" passes because whole segments are compared.
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment(path.data() + start, end - start);
    if (segment == "." || segment == "..") return notFound;
    start = end + 1;
  }
  const std::string relative = path.substr(1);
  const fs::path file = canonicalRoot_ / relative;
  std::error_code error;
  const fs::path real = fs::canonical(file, error);
  if (error || !fs::is_regular_file(real, error)) return notFound;
  const std::string realText = real.string();
  const std::string rootText = canonicalRoot_.string() + "/";
  // Checked on the resolved path, because a symbolic link in the tree may lead out of it, and
  // joining a path that itself starts with "/" drops the root. The "/" ending the prefix keeps
  // /srv/tree2 from passing for /srv/tree.
  if (realText.compare(0, rootText.size(), rootText) != 0) return notFound;

  std::optional<std::string> bytes = ReadFile(real);
  if (!bytes) return {500, "cannot read " + relative + "\n", "text/plain", {}};
  Answer answer{200, std::move(*bytes), "application/octet-stream", {}};

  if (!options_.keepAddresses &&
      (relative == "config/server_url.json" || relative == "config/server_url_test.json")) {
    // The tree was published for the real addresses; a device asking here must stay here.
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(answer.body, nullptr, false);
    if (file.is_object()) {
      for (auto& [tag, entry] : file.items()) {
        if (!entry.is_object()) continue;
        for (const char* member : {"catalogue", "cdn"}) {
          const auto found = entry.find(member);
          if (found != entry.end() && found->is_string())
            *found = Origin() + SplitOrigin(found->get<std::string>()).second;
        }
      }
      answer.body = file.dump(2) + "\n";
      answer.note = "addresses pointed here";
    }
    answer.contentType = "application/json";
  } else if (relative.ends_with(".json")) {
    answer.contentType = "application/json";
  }

  // The digest test must stay first: ShouldCorrupt uses up one of the limited corruptions when it
  // says yes.
  if (relative.size() >= 41 && IsContentDigest(std::string_view(relative).substr(relative.size() - 41)) &&
      ShouldCorrupt(real, relative.substr(relative.size() - 41))) {
    // An empty body has no last byte to flip, so it gets one byte instead. Otherwise flipping all
    // bits of the last byte changes the content and keeps the length.
    if (answer.body.empty()) {
      answer.body = "x";
    } else {
      answer.body.back() = static_cast<char>(answer.body.back() ^ 0xff);
    }
    answer.note = "corrupted";
  }
  return answer;
}

// Decides whether this object is one of those named in the options, and counts it if so. A module
// is matched by looking up "scripts/" plus its name in the current catalogue and comparing the
// digest listed there with the one requested.
bool DevCdn::ShouldCorrupt(const fs::path& file, const std::string& digest) {
  if (options_.corrupt.empty()) return false;
  bool named = false;
  const std::string catalogueDigest = CatalogueDigest();
  if (digest == catalogueDigest) {
    named = options_.corrupt.count("catalogue") != 0;
  } else if (!catalogueDigest.empty()) {
    // The catalogue lies beside the objects it lists: .../objects/<xx>/<38> and .../objects/<catalogue>.
    const fs::path objects = file.parent_path().parent_path();
    if (std::optional<std::string> text = ReadFile(objects / catalogueDigest)) {
      update::Catalogue catalogue;
      try {
        update::LuaTableToDictionary(*text, catalogue);
      } catch (const update::UpdateError&) {
        // A catalogue that cannot be parsed names no module, so the object is served as it is.
        return false;
      }
      for (const std::string& name : options_.corrupt) {
        const std::string* listed = catalogue.Find("scripts/" + name);
        named = named || (listed != nullptr && *listed == digest);
      }
    }
  }
  if (!named) return false;
  if (options_.corruptCount < 0) return true;
  // Reached for named objects only, so other requests do not use up the count. With corruptCount 2
  // the old values 0 and 1 give true, and from 2 on the right bytes are served.
  return corrupted_++ < options_.corruptCount;
}

std::string DevCdn::CatalogueDigest() const {
  // A missing file and a blank one both give an empty string, which callers treat as a tree
  // without a catalogue.
  return Trimmed(ReadFile(canonicalRoot_ / "catalogue.txt").value_or(""));
}

std::set<std::string> DevCdn::ServicePaths() const {
  std::set<std::string> paths;
  for (const char* name : {"config/server_url.json", "config/server_url_test.json"}) {
    const std::optional<std::string> text = ReadFile(canonicalRoot_ / name);
    if (!text) continue;
    const nlohmann::ordered_json file = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!file.is_object()) continue;
    for (const auto& [tag, entry] : file.items()) {
      // The contains test must come before the lookup: on a const object, operator[] needs the key
      // to exist.
      if (entry.is_object() && entry.contains("catalogue") && entry["catalogue"].is_string())
        paths.insert(SplitOrigin(entry["catalogue"].get<std::string>()).second);
    }
  }
  if (paths.empty()) paths.insert(kDefaultServicePath);
  return paths;
}

// Checks in order the path, the headers, the body and the tree, and answers with the first problem
// found.
DevCdn::Answer DevCdn::VersionService(const httplib::Request& request) {
  const std::set<std::string> paths = ServicePaths();
  if (paths.count(request.path) == 0) {
    std::string known;
    for (const std::string& path : paths) known += (known.empty() ? "" : ", ") + path;
    return {
        404,
        "no version service at " + request.path + "; the tree's server address files name " + known + "\n",
        "text/plain",
        {}};
  }
  // The reason goes into the body for the client and into the note for the log line.
  const auto bad = [](const std::string& what) {
    return Answer{400, "bad catalogue version request: " + what + "\n", "text/plain", what};
  };
  const std::string channel(update::kChannelHeader);
  const std::string version(update::kVersionHeader);
  const std::string contentType(update::kContentTypeHeader);
  if (!request.has_header(channel)) return bad("no " + channel + " header");
  if (!request.has_header(version)) return bad("no " + version + " header");
  const std::string versionValue = request.get_header_value(version);
  if (versionValue.empty() || versionValue.find_first_not_of("0123456789") != std::string::npos)
    return bad(version + " is \"" + versionValue + "\", not a version code");
  if (!request.has_header(contentType)) return bad("no " + contentType + " header");
  // Drops parameters, then blanks and case: "Application/JSON ; charset=utf-8" becomes
  // "application/json". Without a ";" find gives npos and the whole value is kept.
  const std::string mediaType = Lower(Trimmed(
      request.get_header_value(contentType).substr(0, request.get_header_value(contentType).find(';'))));
  if (mediaType != update::kJsonContentType)
    return bad(contentType + " is \"" + request.get_header_value(contentType) + "\", not application/json");
  try {
    update::ReqCtxJsonData::FromJson(request.body);
  } catch (const update::UpdateError& error) {
    return bad(error.what());
  }

  const std::string digest = CatalogueDigest();
  if (digest.empty())
    return {500, "the tree has no catalogue.txt: publish it with zerun-publish --cdn\n", "text/plain", {}};

  nlohmann::ordered_json answer;
  // Rcode1 still carries the id and the digest next to its rcode, while Status202 leaves both out
  // and refuses by the HTTP status. Both get the action and the texts below.
  if (options_.refuse == Options::Refusal::Rcode1) answer["rcode"] = 1;
  if (options_.refuse != Options::Refusal::Status202) {
    answer["id"] = options_.catalogueId;
    answer["catalogue"] = digest;
  }
  if (options_.refuse != Options::Refusal::None) {
    const std::string link = options_.refuseAction == "update" ? Origin() + "/download" : "";
    answer["action"] = options_.refuseAction;
    answer["data"] = RefusalTexts("Update required",
                                  "This version is no longer served. Please download the new one.", link);
    answer["data_cn"] = RefusalTexts("需要更新", "当前版本已停止服务，请下载新版本。", link);
    answer["data_en"] = RefusalTexts("Update required",
                                     "This version is no longer served. Please download the new one.", link);
  }
  const int status = options_.refuse == Options::Refusal::Status202 ? 202 : 200;
  return {status, answer.dump(), "application/json",
          options_.refuse == Options::Refusal::None ? "" : "refused"};
}

}  // namespace devcdn
