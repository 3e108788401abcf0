#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <fstream>
#include <system_error>

#include "platform/host.h"

namespace rtaf {

namespace {

WebMachine* liveMachine = nullptr;

// The PC's keyboard buffer holds 15 key strokes; the rest are lost, as there.
constexpr std::size_t kKeyBufferSize = 15;
// Polls without a wait still let the page in this often, so that a key (Esc
// to stop a long search) can arrive and the screen is seen moving.
constexpr double kLongestBusySpell = 0.05;

// The page (page.js) does the drawing, the storage and the offers.
// clang-format off
EM_JS(void, pageShowRow, (int row, const char* html), { RtafPage.showRow(row, UTF8ToString(html)); });
EM_JS(void, pageStore, (), { RtafPage.store(); });
EM_JS(void, pageOffer, (const char* name, const char* path), {
    RtafPage.offer(UTF8ToString(name), UTF8ToString(path));
});
EM_JS(void, pageStartTone, (int hertz, double seconds), { RtafPage.tone(hertz, seconds); });

// Returns after `ms` milliseconds, or sooner when a key event arrives.
EM_ASYNC_JS(void, pageWait, (double ms), {
    await new Promise(resolve => {
        const done = () => {
            clearTimeout(timer);
            if (Module.rtafWake === done) Module.rtafWake = null;
            resolve();
        };
        const timer = setTimeout(done, ms);
        Module.rtafWake = done;
    });
});
// clang-format on

class WebPrinter : public PrinterJob {
  public:
    explicit WebPrinter(const std::filesystem::path& path) : out_(path) {}
    bool ready() const { return out_.is_open(); }
    bool printLine(std::string_view line, std::string& error) override {
        out_ << line << '\n';
        if (out_) return true;
        error = "the printout could not be kept";
        return false;
    }
    bool finish(std::string& error) override {
        out_.close();
        if (!out_) error = "the printout could not be kept";
        return !out_.fail();
    }

  private:
    std::ofstream out_;
};

}  // namespace

WebMachine::WebMachine(std::filesystem::path stateFolder, std::filesystem::path workFolder,
                       std::string commandTail)
    : stateFolder_(std::move(stateFolder)),
      workFolder_(std::move(workFolder)),
      commandTail_(std::move(commandTail)) {
    std::error_code ignored;
    std::filesystem::create_directories(workFolder_, ignored);
    stored_ = signaturesOf(stateFolder_);
    offered_ = signaturesOf(workFolder_);
    liveMachine = this;
}

WebMachine::~WebMachine() {
    if (liveMachine == this) liveMachine = nullptr;
}

WebMachine* WebMachine::live() {
    return liveMachine;
}

bool WebMachine::keyEvent(const WebKey& event) {
    const std::optional<KeyStroke> stroke = webKeyStroke(event);
    if (!stroke) return false;
    if (keys_.size() < kKeyBufferSize) keys_.push_back(*stroke);
    return true;
}

WebMachine::Signatures WebMachine::signaturesOf(const std::filesystem::path& folder) {
    Signatures result;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const auto size = it->file_size(ignored);
        const auto time = it->last_write_time(ignored).time_since_epoch().count();
        result[it->path().string()] = Signature{static_cast<std::int64_t>(time), size};
    }
    return result;
}

void WebMachine::present() {
    if (screen_.version() != shownVersion_) {
        shownVersion_ = screen_.version();
        for (const auto& update : shown_.update(screen_))
            pageShowRow(update.row - 1, update.html.c_str());
    }
    Signatures state = signaturesOf(stateFolder_);
    if (state != stored_) {
        stored_ = std::move(state);
        pageStore();
    }
    Signatures work = signaturesOf(workFolder_);
    if (work != offered_) {
        for (const auto& [path, signature] : work) {
            const auto before = offered_.find(path);
            if (before != offered_.end() && before->second == signature) continue;
            const std::string name = std::filesystem::path(path).filename().string();
            pageOffer(name.c_str(), path.c_str());
        }
        offered_ = std::move(work);
    }
}

double WebMachine::timeOfDay() {
    return localTimeOfDay();
}

double WebMachine::elapsed() {
    return emscripten_get_now() / 1000.0;
}

std::optional<KeyStroke> WebMachine::waitKeyStroke(double seconds) {
    if (keys_.empty()) {
        if (seconds <= 0) {
            if (elapsed() - lastYield_ < kLongestBusySpell) return std::nullopt;
            present();
            pageWait(0);
        } else {
            present();
            const double deadline = elapsed() + seconds;
            for (double left = seconds; keys_.empty() && left > 0; left = deadline - elapsed())
                pageWait(left * 1000.0);
        }
        // The page was in until now: a key just taken is handled in one go,
        // so its screen is drawn before the browser's next frame.
        lastYield_ = elapsed();
    }
    if (keys_.empty()) return std::nullopt;
    const KeyStroke stroke = keys_.front();
    keys_.pop_front();
    return stroke;
}

void WebMachine::tone(int hertz, double ticks) {
    present();
    const double seconds = ticks / kTicksPerSecond;
    pageStartTone(hertz, seconds);
    // The tone sounds while the page goes on; keys typed meanwhile are kept
    // and do not cut the tone short.
    const double deadline = elapsed() + seconds;
    for (double left = seconds; left > 0; left = deadline - elapsed()) pageWait(left * 1000.0);
    lastYield_ = elapsed();
}

std::unique_ptr<PrinterJob> WebMachine::openPrinter(std::string& error) {
    const auto path = workFolder_ / ("printout-" + std::to_string(++printouts_) + ".txt");
    auto job = std::make_unique<WebPrinter>(path);
    if (!job->ready()) {
        error = "the printout could not be started";
        return nullptr;
    }
    return job;
}

std::vector<std::string> WebMachine::environment() {
    return {"HOME=" + workFolder_.string(), "XDG_STATE_HOME=" + stateFolder_.string()};
}

}  // namespace rtaf
