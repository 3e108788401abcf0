// A machine for the in-process benchmarks: no keys ever arrive, time stands
// still, and nothing is drawn anywhere but the text screen. Unlike the test
// machine it never takes polling without waiting for a fault, so a scan can
// poll between its blocks as often as a benchmark repeats it.
#pragma once

#include "platform/machine.h"

namespace rtaf::bench {

class QuietMachine : public Machine {
  public:
    TextScreen& screen() override { return screen_; }
    int videoMode() override { return 3; }
    double timeOfDay() override { return 10 * 3600.0; }
    double elapsed() override { return 0; }
    std::optional<KeyStroke> waitKeyStroke(double) override { return std::nullopt; }
    void tone(int, double) override {}
    std::unique_ptr<PrinterJob> openPrinter(std::string& error) override {
        error = "no printer";
        return nullptr;
    }
    std::vector<std::string> environment() override { return {}; }
    std::string commandTail() override { return {}; }

  private:
    TextScreen screen_;
};

}  // namespace rtaf::bench
