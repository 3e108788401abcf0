// The machine in a web page (WebAssembly): the text screen shown as the
// page's grid, only the rows that changed sent each time; key strokes from
// the page's key events; the browser's local time; tones through the page's
// Web Audio; printed lines gathered into a file the page offers for download.
//
// The reader's blocking waits yield to the browser (the program is built
// with Asyncify), so the page stays live while the reader waits for a key.
// Files written to the state folder (the bookmark file) are copied to the
// browser's storage each time the machine waits; files written to the work
// folder (hit files, printouts) are offered to the reader for download.
//
// One WebMachine per page: the page's key events reach the live one.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/machine.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_rows.h"

namespace rtaf {

class WebMachine : public Machine {
  public:
    // `commandTail` is what the reader is given as its command line (the
    // page's query, as "?Ada+NS").
    WebMachine(std::filesystem::path stateFolder, std::filesystem::path workFolder,
               std::string commandTail);
    ~WebMachine() override;
    WebMachine(const WebMachine&) = delete;
    WebMachine& operator=(const WebMachine&) = delete;

    // The machine the page's key events go to, if any.
    static WebMachine* live();
    // A key event from the page. True when it became a key stroke, so the
    // browser should not act on it as well.
    bool keyEvent(const WebKey& event);

    // Brings the page up to date: the rows that changed, the storage, the
    // files to offer. Done before every wait, and once more at the end.
    void present();

    TextScreen& screen() override { return screen_; }
    int videoMode() override { return 3; }
    double timeOfDay() override;
    double elapsed() override;
    std::optional<KeyStroke> waitKeyStroke(double seconds) override;
    void tone(int hertz, double ticks) override;
    std::unique_ptr<PrinterJob> openPrinter(std::string& error) override;
    std::vector<std::string> environment() override;
    std::string commandTail() override { return commandTail_; }

  private:
    using Signature = std::pair<std::int64_t, std::uintmax_t>;  // modified time, size
    using Signatures = std::map<std::string, Signature>;
    static Signatures signaturesOf(const std::filesystem::path& folder);

    TextScreen screen_;
    WebScreenCopy shown_;
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
    std::deque<KeyStroke> keys_;
    std::filesystem::path stateFolder_;
    std::filesystem::path workFolder_;
    std::string commandTail_;
    Signatures stored_;
    Signatures offered_;
    double lastYield_ = 0;
    int printouts_ = 0;
};

}  // namespace rtaf
