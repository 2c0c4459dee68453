// quorvel-model-check KIND FILE
//
// Tries a model file in a process of its own before Quorvel installs it (see
// services/models/ModelChecker). Exit status 0: the file loads and runs as that
// kind of model. 1: it does not; the reason is on standard output. 2: wrong
// arguments. A crash or a hang is the caller's to notice.
#include "app/modelcheck/ModelCheck.h"

#include <QFile>

#include <cstdio>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ADDRESS_SANITIZER
#endif
#endif

namespace {

// A crafted file may make a library ask for absurd amounts of memory; the
// checker fails instead of pushing the machine into swap.
constexpr rlim_t kMaxAddressSpace = rlim_t(16) << 30;
constexpr qsizetype kMaxReasonLength = 2000;

void limitResources()
{
    // A crash is an answer here, not something to keep a core file of.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef QUORVEL_ADDRESS_SANITIZER
    // AddressSanitizer reserves terabytes of address space for itself.
    const rlimit memory{kMaxAddressSpace, kMaxAddressSpace};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    limitResources();
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvel-model-check detector|classifier|strategy FILE\n");
        return 2;
    }
    const quorvel::Expected<void> result =
        quorvel::ModelCheck::run(QString::fromLocal8Bit(argv[1]), QFile::decodeName(argv[2]));
    if (result)
        return 0;
    QString reason = result.error();
    if (reason.size() > kMaxReasonLength)
        reason = reason.left(kMaxReasonLength) + QStringLiteral("…");
    const QByteArray text = reason.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 1;
}
