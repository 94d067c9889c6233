// A serial-family logger (box type 8 with one sensor) on the far
// side of a pseudo-terminal, as a program of its own: the link given leads
// to the terminal, so that the program started with QUORVANTI_SERIAL_PREFIX
// finds the logger there. Runs until it is ended (SIGTERM or SIGINT), then
// takes the link away.
//
//   qv_emu_serial_logger <link>     e.g. /tmp/emu/tty1
#include "emulators/emuSerialPty.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <link>\n", argv[0]);
        return 2;
    }
    const std::string link = argv[1];
    // Taken by the main thread alone, with sigwait: the emulator's thread,
    // made next, inherits the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    CemuSerialPty emu;
    if (!emu.IsOpen()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    emu.With([](CemuSerialLogger& l) {
        l.Config().boxType = 8;
        l.Identity().id = 40;
        l.Identity().version = "1.99"; // no newer system software to offer
        l.Identity().switchReply = 1; // no output accessory
        l.Identity().sensorCode[0] = 2;
        l.Identity().sensorType[0] = 2;
        l.Memory()[0xA6] = 26; // a year the clock check accepts
    });
    ::unlink(link.c_str());
    if (::symlink(emu.SlavePath().c_str(), link.c_str()) != 0) {
        std::perror(link.c_str());
        return 1;
    }
    std::printf("%s -> %s\n", link.c_str(), emu.SlavePath().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    ::unlink(link.c_str());
    return 0;
}
