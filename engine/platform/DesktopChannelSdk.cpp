/*
 * Plays the part of a store channel from settings kept in memory. An ad request is checked for
 * kind, readiness and a free screen, then either has its result queued at once or becomes an
 * overlay that Tick, Close or CloseAd ends later. Results, activity messages and the quit handler
 * go through the main-thread queue, while the page opener is called directly. Videos,
 * interstitials and the exit dialog share one overlay slot, so whichever finds it taken is not
 * shown. Native views asked for too early wait in a pending list, which is gone through again
 * after readiness settings change.
 */
#include "engine/platform/DesktopChannelSdk.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/core/BoundedFile.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kLogPrefix = "Channel SDK: ";
// Record drops the oldest entry at this size, so a long run does not grow the log without bound.
constexpr std::size_t kCallLogLimit = 512;

using json = nlohmann::json;

// These names are also the spelling used in settings: ParseKind compares against them, so renaming
// one changes which settings files are accepted as well as the log lines.
const char* KindName(DesktopChannelSdk::PlacementKind kind) {
    switch (kind) {
        case DesktopChannelSdk::PlacementKind::RewardedVideo:
            return "rewarded";
        case DesktopChannelSdk::PlacementKind::Interstitial:
            return "interstitial";
        case DesktopChannelSdk::PlacementKind::Banner:
            return "banner";
        case DesktopChannelSdk::PlacementKind::Native:
            return "native";
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets compilers
    // warn when a new kind is not handled.
    return "?";
}

// The match is exact, so "Banner" is refused, and kind is left untouched on failure. A new kind
// has to join this list as well as KindName, or settings cannot name it.
bool ParseKind(const std::string& text, DesktopChannelSdk::PlacementKind& kind) {
    for (auto k :
         {DesktopChannelSdk::PlacementKind::RewardedVideo, DesktopChannelSdk::PlacementKind::Interstitial,
          DesktopChannelSdk::PlacementKind::Banner, DesktopChannelSdk::PlacementKind::Native}) {
        if (text == KindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Reads settings field by field so one bad value costs only that value.
class SettingsReader {
public:
    // The settings are held by reference and must outlive the reader; the source name is copied.
    SettingsReader(const json& settings, std::string_view name) : root(settings), source(name) {}

    // The pointer leads into root itself. Null means the field is absent, which is not an error:
    // its setting just keeps its value.
    const json* Field(const char* name) const {
        auto it = root.find(name);
        return it == root.end() ? nullptr : &*it;
    }
    // Once cleared, ok stays false for the rest of the load, so one bad field makes LoadSettings
    // return false even though the good ones were applied.
    void Bad(const std::string& field, const std::string& expected) {
        Log::Error(std::string(kLogPrefix) + source + ": \"" + field + "\" should be " + expected +
                   "; ignored");
        ok = false;
    }
    template <typename T, typename Check>
    void Read(const char* name, const char* expected, Check check, T& out) {
        // The check has to run before get, which throws on a wrong type and would quietly convert
        // between number types. A missing or refused value leaves out as it was.
        const json* v = Field(name);
        if (!v) return;
        if (!check(*v)) return Bad(name, expected);
        out = v->get<T>();
    }
    // An object of name -> value, each checked alone.
    template <typename Each>
    void ForEach(const char* name, const char* expected, Each each) {
        const json* v = Field(name);
        if (!v) return;
        if (!v->is_object()) return Bad(name, "an object");
        // A refused entry does not stop the loop: {"ready":{"a":1,"b":true}} reports "ready.a" and
        // still applies b.
        for (auto it = v->begin(); it != v->end(); ++it)
            if (!each(it.key(), it.value())) Bad(std::string(name) + "." + it.key(), expected);
    }

    const json& root;
    std::string source;
    bool ok = true;
};

// Within the int range: a larger number would not survive the conversion.
bool IsInt(const json& v) {
    long long n = 0;
    return JsonInt(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n);
}

// The first argument brings its own trailing space: "LevelFinished " with level "L_3" and detail
// "won" gives "LevelFinished L_3 won". An empty detail adds nothing, not even a space.
std::string StatisticCall(const char* what, std::string_view level, std::string_view detail) {
    std::string call = what;
    call.append(level);
    if (!detail.empty()) call.append(" ").append(detail);
    return call;
}

}  // namespace

// Only a reference to the queue is kept, so the queue must outlive this object.
DesktopChannelSdk::DesktopChannelSdk(MainThreadQueue& mainQueue) : queue(mainQueue) {}

// Settings are laid over the current ones, not swapped for them. Named entries merge too: loading
// {"ready":{"a":false}} and then {"ready":{"b":true}} leaves both a and b listed.
bool DesktopChannelSdk::LoadSettings(const json& settings, std::string_view source) {
    if (!settings.is_object()) {
        Log::Error(std::string(kLogPrefix) + std::string(source) +
                   ": settings should be a JSON object; ignored");
        return false;
    }
    // A key read below must also be listed here, or it is applied and still warned about as
    // unknown. Unknown keys do not make the result false.
    static const char* known[] = {"projectId",    "channel",    "videoMode", "videoSeconds",
                                  "rewardResult", "exitDialog", "ready",     "placements",
                                  "interstitial", "activity",   "pages",     "texts"};
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            Log::Warning(std::string(kLogPrefix) + std::string(source) + ": unknown setting \"" + it.key() +
                         "\"");
    }

    SettingsReader r(settings, source);
    auto isString = [](const json& v) { return v.is_string(); };
    r.Read<std::string>("projectId", "a string", isString, projectId);
    r.Read<std::string>("channel", "a string", isString, channel);
    r.Read<bool>(
        "exitDialog", "true or false", [](const json& v) { return v.is_boolean(); }, hasExitDialog);
    // Any whole number in int range will do, not just the AdResult codes, so a channel's own codes
    // can be tried out.
    r.Read<int>(
        "rewardResult", "an integer", [](const json& v) { return v.is_number_integer() && IsInt(v); }, rewardResult);
    r.Read<double>(
        "videoSeconds", "a number of seconds above 0, at most 3600",
        [](const json& v) { return v.is_number() && v.get<double>() > 0 && v.get<double>() <= kMaxVideoSeconds; },
        videoSeconds);
    // A JSON value of another type simply compares unequal to these strings, so a number ends up
    // in the error branch without a type check of its own.
    if (const json* v = r.Field("videoMode")) {
        if (*v == "auto")
            videoMode = VideoMode::AutoComplete;
        else if (*v == "overlay")
            videoMode = VideoMode::Overlay;
        else
            r.Bad("videoMode", "\"auto\" or \"overlay\"");
    }
    r.ForEach("ready", "true or false", [&](const std::string& key, const json& v) {
        if (!v.is_boolean()) return false;
        // The "*" entry changes the fallback and is not stored in the map, so a listed placement
        // wins whatever the order: with {"*":false,"a":true}, a is ready and unlisted placements
        // are not.
        if (key == kAnyPlacement)
            defaultReady = v.get<bool>();
        else
            ready[key] = v.get<bool>();
        return true;
    });
    r.ForEach("placements", "\"rewarded\", \"interstitial\", \"banner\" or \"native\"",
              [&](const std::string& key, const json& v) {
                  PlacementKind kind;
                  // The type test comes first because get throws on anything but a string.
                  if (!v.is_string() || !ParseKind(v.get<std::string>(), kind)) return false;
                  kinds[key] = kind;
                  return true;
              });
    r.ForEach("interstitial", "an object with integer \"firstLevel\" and \"every\"",
              [&](const std::string& key, const json& v) {
                  if (!v.is_object()) return false;
                  // Each entry starts from the struct's defaults, not from the placement's earlier
                  // rule: {"every":3} alone means levels 0, 3, 6 and so on.
                  InterstitialRule rule;
                  // Level indices and steps between them: whole numbers, 0 or more.
                  bool good = true;
                  // Reads one optional number of the rule. An absent one keeps its default; a bad
                  // one reports itself and clears good.
                  auto count = [&](const char* name, int& out) {
                      auto it = v.find(name);
                      if (it == v.end()) return;
                      if (!it->is_number_integer() || !IsInt(*it) || it->get<long long>() < 0) {
                          r.Bad("interstitial." + key,
                                std::string("an object whose \"") + name + "\" is a whole number, 0 or more");
                          good = false;
                          return;
                      }
                      out = it->get<int>();
                  };
                  count("firstLevel", rule.firstLevel);
                  count("every", rule.every);
                  for (auto it = v.begin(); it != v.end(); ++it)
                      if (it.key() != "firstLevel" && it.key() != "every")
                          Log::Warning(std::string(kLogPrefix) + r.source + ": unknown setting \"interstitial." + key +
                                       "." + it.key() + "\"");
                  // One bad field discards the whole rule: {"firstLevel":2,"every":-1} leaves the
                  // earlier rule in force. Returning true keeps ForEach from adding a second error
                  // for the same entry.
                  if (!good) return true;  // named above, field by field
                  if (key == kAnyPlacement)
                      defaultRule = rule;
                  else
                      rules[key] = rule;
                  return true;
              });
    // An empty string is a valid answer and spares CallActivity its warning. "*" has no special
    // meaning here; a method must be listed by name.
    r.ForEach("activity", "a string", [&](const std::string& key, const json& v) {
        if (!v.is_string()) return false;
        activityAnswers[key] = v.get<std::string>();
        return true;
    });
    r.ForEach("pages", "a string", [&](const std::string& key, const json& v) {
        if (!v.is_string()) return false;
        pages[key] = v.get<std::string>();
        return true;
    });
    // Here "*" is stored like any other key, and AdText looks it up as the fallback.
    r.ForEach("texts", "a string", [&](const std::string& key, const json& v) {
        if (!v.is_string()) return false;
        adTexts[key] = v.get<std::string>();
        return true;
    });
    // Comes after all fields are read, so that waiting views are judged by the final mix of
    // fallback and listed readiness.
    ShowPendingNativeViews();
    return r.ok;
}

// The result is false both when nothing was applied and when only some fields were bad; a null
// document in read marks the first case if the file could not be read or parsed.
bool DesktopChannelSdk::LoadSettingsFile(const std::string& path, json* read) {
    if (read) *read = nullptr;
    std::string text;
    // An empty cause means the file was read.
    if (std::string cause = ReadBoundedFile(path, kSettingsFile, text); !cause.empty()) {
        Log::Error(std::string(kLogPrefix) + "cannot read the settings file " + path + " (" + cause +
                   "); using built-in settings");
        return false;
    }
    json settings;
    if (std::string err; !ParseJson(text, settings, err)) {
        Log::Error(std::string(kLogPrefix) + "the settings file " + path + " is not valid JSON (" + err +
                   "); using built-in settings");
        return false;
    }
    // Handed out before the fields are checked, so the caller can get the document together with a
    // false result.
    if (read) *read = settings;
    return LoadSettings(settings, path);
}

// Placements with an entry of their own in ready are not affected. Turning readiness off does not
// remove native views already shown.
void DesktopChannelSdk::SetDefaultReady(bool isReady) {
    defaultReady = isReady;
    ShowPendingNativeViews();
}

void DesktopChannelSdk::SetReady(std::string_view placement, bool isReady) {
    ready.insert_or_assign(std::string(placement), isReady);
    ShowPendingNativeViews();
}

void DesktopChannelSdk::SetPlacementKind(std::string_view placement, PlacementKind kind) {
    kinds.insert_or_assign(std::string(placement), kind);
}

void DesktopChannelSdk::SetInterstitialRule(std::string_view placement, InterstitialRule rule) {
    rules.insert_or_assign(std::string(placement), rule);
}

void DesktopChannelSdk::SetActivityAnswer(std::string_view method, std::string answer) {
    activityAnswers.insert_or_assign(std::string(method), std::move(answer));
}

void DesktopChannelSdk::SetPage(std::string_view name, std::string url) {
    pages.insert_or_assign(std::string(name), std::move(url));
}

// Making room first keeps the log within its limit: the 513th call pushes out the first. The SDK
// calls that are logged are recorded before their checks, so refused requests appear too.
void DesktopChannelSdk::Record(std::string call) {
    if (callLog.size() == kCallLogLimit) callLog.pop_front();
    callLog.push_back(std::move(call));
}

// The guess is not remembered, so an unlisted placement is warned about on every request, and it
// may be treated as rewarded in one call and as an interstitial in the next, depending on the
// callback.
DesktopChannelSdk::PlacementKind DesktopChannelSdk::KindOf(std::string_view placement,
                                                           bool hasCallback) const {
    auto it = kinds.find(placement);
    if (it != kinds.end()) return it->second;
    // Unlisted: someone waiting for a result wants a rewarded video, anyone else an interstitial.
    PlacementKind guess = hasCallback ? PlacementKind::RewardedVideo : PlacementKind::Interstitial;
    Log::Warning(std::string(kLogPrefix) + "placement \"" + std::string(placement) +
                 "\" has no kind in the settings; treated as " + KindName(guess));
    return guess;
}

// A text that is listed but empty still counts as found, so it hides both the "*" text and the
// name.
std::string DesktopChannelSdk::AdText(std::string_view placement) const {
    if (auto it = adTexts.find(placement); it != adTexts.end()) return it->second;
    if (auto it = adTexts.find(kAnyPlacement); it != adTexts.end()) return it->second;
    return std::string(placement);
}

void DesktopChannelSdk::SetAdText(std::string_view placement, std::string text) {
    adTexts[std::string(placement)] = std::move(text);
}

// Answers from settings alone. A true result does not promise a showing, since OpenAd also refuses
// while an overlay is up.
bool DesktopChannelSdk::IsAdReady(std::string_view placement) {
    auto it = ready.find(placement);
    return it != ready.end() ? it->second : defaultReady;
}

// Takes everything by value because the task runs at a later drain, after the caller's arguments
// are gone. It does not capture this object. The details look like
// {"placement":"p","result":0,"extra":null}.
void DesktopChannelSdk::Report(AdCallback callback, int result, std::string placement, json extra) {
    if (!callback) return;
    queue.Post(
        [callback = std::move(callback), result, placement = std::move(placement), extra = std::move(extra)] {
            callback(result, json{{"placement", placement}, {"result", result}, {"extra", extra}});
        });
}

void DesktopChannelSdk::OpenAd(std::string_view placement, AdCallback onDone, const json& extra) {
    const std::string name(placement);
    Record("OpenAd " + name);
    // The callback has to be tested here, before any of the returns below moves it away.
    const PlacementKind kind = KindOf(placement, static_cast<bool>(onDone));

    // Banners are answered ahead of the readiness and overlay checks, so neither applies to them.
    // There is one banner slot, and a new banner replaces the old.
    if (kind == PlacementKind::Banner) {
        banner = name;
        Log::Info(std::string(kLogPrefix) + "banner " + name + " shown");
        return Report(std::move(onDone), AdResult::Completed, name, extra);
    }
    if (kind == PlacementKind::Native) {
        Log::Warning(std::string(kLogPrefix) + "native placement \"" + name +
                     "\" needs a screen area: open it as a native view");
        return Report(std::move(onDone), AdResult::NotAvailable, name, extra);
    }
    if (!IsAdReady(placement)) {
        Log::Info(std::string(kLogPrefix) + "no advertisement ready for " + name);
        return Report(std::move(onDone), AdResult::NotAvailable, name, extra);
    }
    // Applies in auto mode too, because the exit dialog can hold the slot there. In that case the
    // placement in the message is empty.
    if (overlay.kind != AdOverlayKind::None) {
        Log::Warning(std::string(kLogPrefix) + "cannot show " + name + " while " + overlay.placement +
                     " covers the screen");
        return Report(std::move(onDone), AdResult::NotAvailable, name, extra);
    }

    if (videoMode == VideoMode::AutoComplete) {
        // The configured result is for rewarded videos only; an interstitial has nothing to earn
        // and reports Completed.
        const int result = kind == PlacementKind::RewardedVideo ? rewardResult : AdResult::Completed;
        Log::Info(std::string(kLogPrefix) + KindName(kind) + " " + name + " played, result " +
                  std::to_string(result));
        return Report(std::move(onDone), result, name, extra);
    }
    // Nothing is reported yet: the callback and extra wait in members until FinishOverlay. The
    // free-slot check above guarantees that no earlier callback is overwritten.
    overlay.kind =
        kind == PlacementKind::RewardedVideo ? AdOverlayKind::RewardedVideo : AdOverlayKind::Interstitial;
    overlay.placement = name;
    overlay.secondsLeft = kind == PlacementKind::RewardedVideo ? videoSeconds : 0;
    overlayCallback = std::move(onDone);
    overlayExtra = extra;
    Log::Info(std::string(kLogPrefix) + KindName(kind) + " " + name + " shown");
}

// Empties the overlay, callback and extra as it reads them, so the slot is free for the next ad
// before the queued callback runs and one showing cannot report twice.
void DesktopChannelSdk::FinishOverlay(int result) {
    const AdOverlay finished = std::exchange(overlay, AdOverlay{});
    Log::Info(std::string(kLogPrefix) + finished.placement + " closed, result " + std::to_string(result));
    Report(std::exchange(overlayCallback, {}), result, finished.placement,
           std::exchange(overlayExtra, nullptr));
}

void DesktopChannelSdk::Close() {
    switch (overlay.kind) {
        case AdOverlayKind::None:
            return;
        case AdOverlayKind::RewardedVideo:
            return FinishOverlay(AdResult::ClosedEarly);
        case AdOverlayKind::Interstitial:
            return FinishOverlay(AdResult::Completed);
        // The dialog has no callback and no result, so it skips FinishOverlay and is just cleared.
        case AdOverlayKind::ExitDialog:
            Record("ExitDialog cancel");
            overlay = AdOverlay{};
            return;
    }
}

void DesktopChannelSdk::Tick(double realDt) {
    // Written as a negation so that NaN is refused along with zero and negative steps; a NaN
    // countdown would never compare as finished.
    if (overlay.kind != AdOverlayKind::RewardedVideo || !(realDt > 0)) return;
    // With 5 seconds to go, a step of 4 leaves 1, and a further 1.5 gives -0.5, which completes
    // the video.
    overlay.secondsLeft -= realDt;
    if (overlay.secondsLeft <= 0) FinishOverlay(AdResult::Completed);
}

// Clears the placement wherever it may be, including the pending list, so that a closed view does
// not turn up later when its ad becomes ready. A rewarded video closed this way reports
// ClosedEarly.
void DesktopChannelSdk::CloseAd(std::string_view placement) {
    Record("CloseAd " + std::string(placement));
    if (banner == placement) banner.clear();
    std::erase_if(nativeViews, [&](const NativeView& v) { return v.placement == placement; });
    std::erase_if(pendingNativeViews, [&](const NativeView& v) { return v.placement == placement; });
    // The exit dialog is ruled out by kind because its placement is empty and would match a
    // request to close "".
    if (overlay.kind != AdOverlayKind::None && overlay.kind != AdOverlayKind::ExitDialog &&
        overlay.placement == placement)
        Close();
}

// Keeps one view per placement: opening it again moves the existing view instead of adding
// another.
void DesktopChannelSdk::ShowNativeView(const ScreenRect& area, std::string_view placement) {
    auto it = std::find_if(nativeViews.begin(), nativeViews.end(),
                           [&](const NativeView& v) { return v.placement == placement; });
    if (it != nativeViews.end())
        it->area = area;
    else
        nativeViews.push_back({std::string(placement), area});
}

void DesktopChannelSdk::OpenNativeView(const ScreenRect& area, std::string_view placement) {
    Record("OpenNativeView " + std::string(placement));
    // Unlike OpenNativeViewWhenReady, a refused request is not kept for later. A view of this
    // placement already on screen stays where it is.
    if (!IsAdReady(placement)) {
        Log::Info(std::string(kLogPrefix) + "no native advertisement ready for " + std::string(placement));
        return;
    }
    ShowNativeView(area, placement);
}

void DesktopChannelSdk::OpenNativeViewWhenReady(const ScreenRect& area, std::string_view placement) {
    Record("OpenNativeViewWhenReady " + std::string(placement));
    if (IsAdReady(placement)) return ShowNativeView(area, placement);
    // Removing the earlier request first leaves one entry per placement, with the latest area.
    std::erase_if(pendingNativeViews, [&](const NativeView& v) { return v.placement == placement; });
    pendingNativeViews.push_back({std::string(placement), area});
}

// Has to run after every change to ready or defaultReady; nothing else moves a waiting view to the
// screen. Views that still have no ad keep their order.
void DesktopChannelSdk::ShowPendingNativeViews() {
    std::vector<NativeView> waiting;
    for (NativeView& v : pendingNativeViews) {
        if (IsAdReady(v.placement))
            ShowNativeView(v.area, v.placement);
        else
            waiting.push_back(std::move(v));
    }
    pendingNativeViews = std::move(waiting);
}

// With firstLevel 3 and every 2, level 5 gives 2 and is allowed, level 4 gives 1 and is not. Level
// 1 gives -2, which divides evenly, hence the separate test for negatives. Testing every first
// avoids a remainder by zero.
bool DesktopChannelSdk::IsInterstitialAllowed(std::string_view placement, int level) {
    auto it = rules.find(placement);
    const InterstitialRule& rule = it != rules.end() ? it->second : defaultRule;
    // In 64 bits: any int level and any accepted firstLevel, however far apart, subtract exactly.
    const long long since = static_cast<long long>(level) - rule.firstLevel;
    return rule.every > 0 && since >= 0 && since % rule.every == 0;
}

void DesktopChannelSdk::LevelStarted(std::string_view level) {
    Record("LevelStarted " + std::string(level));
    Log::Info(std::string(kLogPrefix) + "level started " + std::string(level));
}

// The detail goes into the call log only; the log line names just the level.
void DesktopChannelSdk::LevelFinished(std::string_view level, std::string_view detail) {
    Record(StatisticCall("LevelFinished ", level, detail));
    Log::Info(std::string(kLogPrefix) + "level finished " + std::string(level));
}

void DesktopChannelSdk::LevelFailed(std::string_view level, std::string_view detail) {
    Record(StatisticCall("LevelFailed ", level, detail));
    Log::Info(std::string(kLogPrefix) + "level failed " + std::string(level));
}

void DesktopChannelSdk::ShowExitDialog() {
    Record("ShowExitDialog");
    if (!hasExitDialog) {
        Log::Warning(std::string(kLogPrefix) + "this channel has no exit dialog");
        return;
    }
    // An ad on screen, or the dialog itself, is left alone, so asking twice does no harm. The
    // request is still in the call log.
    if (overlay.kind != AdOverlayKind::None) return;
    overlay = AdOverlay{AdOverlayKind::ExitDialog, {}, 0};
}

void DesktopChannelSdk::ConfirmExit() {
    if (overlay.kind != AdOverlayKind::ExitDialog) return;
    Record("ExitDialog quit");
    overlay = AdOverlay{};
    // The queue gets a copy, so the handler runs at a later drain and not inside the button press.
    // An empty function must not be posted, since calling one throws.
    if (quitHandler)
        queue.Post(quitHandler);
    else
        Log::Warning(std::string(kLogPrefix) + "exit confirmed but nobody handles quitting");
}

void DesktopChannelSdk::OpenPage(const std::string& name) {
    Record("OpenPage " + name);
    auto it = pages.find(name);
    // An empty address counts as none, so setting a page to "" switches it off.
    if (it == pages.end() || it->second.empty()) {
        Log::Warning(std::string(kLogPrefix) + "no address set for the page \"" + name + "\"");
        return;
    }
    Log::Info(std::string(kLogPrefix) + "open page " + name + ": " + it->second);
    // Runs within this call, unlike the quit handler and the ad callbacks.
    if (pageOpener) pageOpener(it->second);
}

std::string DesktopChannelSdk::CallActivity(std::string_view method) {
    Record("CallActivity " + std::string(method));
    auto it = activityAnswers.find(method);
    if (it == activityAnswers.end()) {
        Log::Warning(std::string(kLogPrefix) + "activity method \"" + std::string(method) +
                     "\" has no answer in the settings; answering \"\"");
        return {};
    }
    return it->second;
}

// Assigns into the shared slot and keeps the pointer: queued messages hold that same pointer and
// would miss a handler put in a new slot. An empty handler switches delivery off.
void DesktopChannelSdk::SetActivityMessageHandler(ActivityMessageHandler handler) {
    *activityHandler = std::move(handler);
}

void DesktopChannelSdk::SendActivityMessage(std::string name, std::string argument) {
    // The task holds the slot and not this object. Whether there is a handler is decided at the
    // drain, so a message that finds none then is dropped, not kept for a later one.
    queue.Post([slot = activityHandler, name = std::move(name), argument = std::move(argument)] {
        // A copy: the handler may replace itself while it runs.
        ActivityMessageHandler handler = *slot;
        if (handler) handler(name, argument);
    });
}

}  // namespace engine
