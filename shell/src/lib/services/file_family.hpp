#pragma once
// The file-access family "fs": read, read as text, write, exists, create a
// folder, copy, rename, remove. Every path argument passes check_path with
// the request's grants before anything is touched. Every command runs on the
// task runner, never on the main thread: a test or a rename on a slow disk
// would hold the window.

#include "channel/family.hpp"
#include "services/host_access.hpp"
#include "services/late_release.hpp"

#include <memory>

namespace qvn::services {

class FileFamily final : public channel::HostFamily {
public:
    explicit FileFamily(std::shared_ptr<HostAccess> access);

    std::string_view name() const override { return "fs"; }
    void start(const nlohmann::json& settings, channel::HostServices& services) override;
    bool dispatch(channel::Request& request) override;

private:
    std::shared_ptr<HostAccess> access_;
    TaskQueue tasks_;
    std::shared_ptr<LateRelease> releases_;
};

/** The failure of a raw-bytes command called on the JSON channel. */
std::string raw_only_text(std::string_view command);

} // namespace qvn::services
