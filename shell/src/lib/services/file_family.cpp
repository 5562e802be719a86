#include "services/file_family.hpp"

#include "channel/args.hpp"
#include "services/file_ops.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace qvn::services {
namespace {

using channel::Request;

// What the scopes say of the real path an operation opened, for one path argument as requested.
Admit admit_for(const HostAccess& access, const Request& r, const std::string& requested) {
    const access::AccessControl* control = &access.control();
    const access::GrantList grants = grants_of(r);
    const std::string family = r.family;
    return Admit{[control, grants, family](const std::filesystem::path& real) {
                     return control->admits_tested(grants, family, real.string());
                 },
                 access::forbidden_path_text(requested)};
}

// Runs `work` on the checked path; a failure of the check or of the work is the answer.
void with_path(const HostAccess& access, const Request& r, const std::string& path,
               const std::function<void(const std::filesystem::path&, const Admit&)>& work) {
    const access::PathCheck c = access.control().check_path(grants_of(r), r.family, path);
    if (!c) {
        r.reply.reject(c.error);
        return;
    }
    try {
        work(c.path, admit_for(access, r, path));
    } catch (const FileFailure& e) {
        r.reply.reject(e.what());
    }
}

void with_paths(const HostAccess& access, const Request& r, const std::string& from, const std::string& to,
                const std::function<void(const std::filesystem::path&, const std::filesystem::path&, const Admit&,
                                         const Admit&)>& work) {
    const access::PathPairCheck c = access.control().check_path_pair(grants_of(r), r.family, from, to);
    if (!c) {
        r.reply.reject(c.error());
        return;
    }
    try {
        work(c.from.path, c.to.path, admit_for(access, r, from), admit_for(access, r, to));
    } catch (const FileFailure& e) {
        r.reply.reject(e.what());
    }
}

// A file_write that assembles its file: the body's bytes between ranges of another file
// (`from` and `pieces`), and/or after the bytes earlier calls wrote (`at`), not flushed
// to disk yet when more of the file follows (`more`).
struct Assembly {
    std::optional<std::string> from;
    std::vector<Piece> pieces; // with `from`; without it the whole body is one piece
    std::optional<std::uint64_t> at;
    bool more = false;
};

// The file an assembled write goes into: a new file or a Replacement, or one that an earlier call began.
class Output {
public:
    Output(const std::filesystem::path& p, const Admit& admit, const Assembly& a) : path_(p), more_(a.more) {
        if (a.at) fd_ = open_for_appending(p, *a.at, admit);
        else replacement_ = std::make_unique<Replacement>(p, "write", admit, ReplaceOptions::new_file());
    }
    int fd() const { return replacement_ ? replacement_->fd() : fd_.get(); }
    void commit() {
        if (replacement_) {
            replacement_->commit(!more_);
            return;
        }
        if (!more_) flush_to_disk(fd_.get(), path_);
        if (!fd_.close_now()) throw FileFailure(file_failure_text("write", path_, errno));
    }

private:
    std::filesystem::path path_;
    bool more_;
    std::unique_ptr<Replacement> replacement_;
    UniqueFd fd_;
};

std::uint64_t whole_number(const channel::Request& r, const nlohmann::json& v, double most) {
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > most || v.get<double>() != std::floor(v.get<double>()))
        throw channel::ArgumentError(channel::argument_error_text(r.command, "pieces", "each piece holds whole numbers"));
    return static_cast<std::uint64_t>(v.get<double>());
}

std::optional<std::uint64_t> arg_bytes(const Request& r, std::string_view key);

// `from` and `pieces` together or neither: [length] takes bytes of the body, [at, length, crc] of `from`.
std::shared_ptr<const Assembly> assembly_of(const channel::Request& r) {
    const auto given = [&](const char* key) { return r.args.is_object() && r.args.contains(key) && !r.args[key].is_null(); };
    const bool has_from = given("from");
    const bool has_pieces = given("pieces");
    const std::optional<std::uint64_t> at = arg_bytes(r, "at");
    const bool more = given("more") && channel::arg_bool(r, "more");
    if (!has_from && !has_pieces && !at && !more) return nullptr;
    auto a = std::make_shared<Assembly>();
    a->at = at;
    a->more = more;
    if (!has_from && !has_pieces) return a;
    a->from = channel::arg_string(r, "from");
    const nlohmann::json& list = channel::arg_value(r, "pieces");
    if (!list.is_array())
        throw channel::ArgumentError(channel::argument_error_text(r.command, "pieces", "expected an array"));
    constexpr double kMost = 9007199254740991.0;
    for (const nlohmann::json& p : list) {
        if (!p.is_array() || (p.size() != 1 && p.size() != 3))
            throw channel::ArgumentError(
                channel::argument_error_text(r.command, "pieces", "each piece is [length] or [at, length, crc]"));
        Piece piece;
        if (p.size() == 1) {
            piece.length = whole_number(r, p[0], kMost);
        } else {
            piece.from_source = true;
            piece.at = whole_number(r, p[0], kMost);
            piece.length = whole_number(r, p[1], kMost);
            piece.crc = static_cast<std::uint32_t>(whole_number(r, p[2], 4294967295.0));
        }
        a->pieces.push_back(piece);
    }
    return a;
}

// Both paths checked by the scopes of the call before anything is opened; the body fetched into
// memory of our own, then the file put together in a Replacement of the target, or after what
// an earlier call of the same file wrote.
// The request's body written by the page's side straight into `fd`, then `out` committed on the task
// runner: the flush waits for the disk, and the answer may come on the main thread.
template <class Out>
void body_then_commit(const Request& r, UniqueFd fd, const std::filesystem::path& p, std::shared_ptr<Out> out,
                      const TaskQueue& tasks, std::shared_ptr<void> writing) {
    r.body_into(fd.release(), [tasks, reply = r.reply, p, out, writing](std::optional<std::string> error) mutable {
        if (error) {
            reply.reject("cannot write " + p.string() + ": " + *error);
            return; // the target as it was
        }
        tasks.post([reply, out, writing] {
            try {
                out->commit();
                reply.resolve_bytes({});
            } catch (const FileFailure& e) {
                reply.reject(e.what());
            }
        });
    });
}

void write_assembled(Request r, std::shared_ptr<HostAccess> acc, const std::string& path,
                     std::shared_ptr<const Assembly> assembly, const TaskQueue& tasks, std::shared_ptr<void> writing) {
    tasks.post([r = std::move(r), acc, path, assembly, tasks, writing] {
        with_path(*acc, r, path, [&](const std::filesystem::path& p, const Admit& admit) {
            // Shared by the steps that use it; closed after the last.
            auto source = std::make_shared<UniqueFd>();
            std::filesystem::path source_path;
            if (assembly->from) {
                const access::PathCheck from = acc->control().check_path(grants_of(r), r.family, *assembly->from);
                if (!from) throw FileFailure(from.error);
                // A source that is gone or cannot be opened is said to be one: the page then writes what it holds.
                std::uint64_t size = 0;
                try {
                    *source = open_for_reading(from.path, size, admit_for(*acc, r, *assembly->from));
                } catch (const FileFailure& e) {
                    throw FileFailure(unreadable_source_text(p, *assembly->from, e.what()));
                }
                source_path = from.path;
            }
            // A new name (the save's temporary file) is written directly: the rename after it flushes the folder.
            auto out = std::make_shared<Output>(p, admit, *assembly);
            if (!r.body_into) {
                if (assembly->from) write_pieces(out->fd(), p, r.body.data(), r.body.size(), source->get(), source_path, assembly->pieces);
                else write_pieces(out->fd(), p, r.body.data(), r.body.size(), -1, {}, {Piece{false, 0, r.body.size(), 0}});
                out->commit();
                r.reply.resolve_bytes({});
                return;
            }
            if (!assembly->from) {
                // Only the page's bytes: written straight into the file where the last call ended, as a plain write is.
                UniqueFd given(::fcntl(out->fd(), F_DUPFD_CLOEXEC, 0));
                if (!given) throw FileFailure(file_failure_text("write", p, errno));
                body_then_commit(r, std::move(given), p, out, tasks, writing);
                return;
            }
            auto finish = [out, assembly, source, p, source_path, writing](int body, std::size_t n) {
                write_pieces_from_fd(out->fd(), p, body, n, source->get(), source_path, assembly->pieces);
                out->commit();
            };
            auto memory = std::make_shared<UniqueFd>(::memfd_create("qvn-body", MFD_CLOEXEC));
            if (!*memory) throw FileFailure(file_failure_text("write", p, errno));
            UniqueFd given(::fcntl(memory->get(), F_DUPFD_CLOEXEC, 0));
            if (!given) throw FileFailure(file_failure_text("write", p, errno));
            r.body_into(given.release(), [tasks, reply = r.reply, p, memory, finish](std::optional<std::string> error) mutable {
                if (error) {
                    reply.reject("cannot write " + p.string() + ": " + *error);
                    return;
                }
                tasks.post([reply, memory, finish, p] {
                    try {
                        struct stat st{};
                        if (::fstat(memory->get(), &st) != 0) throw FileFailure(file_failure_text("write", p, errno));
                        finish(memory->get(), static_cast<std::size_t>(st.st_size));
                        reply.resolve_bytes({});
                    } catch (const FileFailure& e) {
                        reply.reject(e.what());
                    }
                });
            });
        });
    });
}

// An optional whole number of bytes; absent or null gives nothing.
std::optional<std::uint64_t> arg_bytes(const Request& r, std::string_view key) {
    if (!r.args.is_object() || !r.args.contains(key) || r.args[std::string(key)].is_null()) return std::nullopt;
    const double v = channel::arg_number(r, key);
    if (!(v >= 0) || v > 9007199254740992.0 || v != static_cast<double>(static_cast<std::uint64_t>(v)))
        throw channel::ArgumentError(channel::argument_error_text(r.command, key, "expected a whole number of bytes from 0"));
    return static_cast<std::uint64_t>(v);
}

} // namespace

std::string raw_only_text(std::string_view command) {
    return "command " + std::string(command) + " carries raw bytes: call it through invokeBinary";
}

// Long enough that the calls of one save, and its rename, come within it.
constexpr std::chrono::milliseconds kQuietBeforeRelease{250};

FileFamily::FileFamily(std::shared_ptr<HostAccess> access)
    : access_(std::move(access)), releases_(std::make_shared<LateRelease>(kQuietBeforeRelease)) {}

void FileFamily::start(const nlohmann::json&, channel::HostServices& services) {
    tasks_ = services.tasks().queue();
    access_->start(services.context());
}

bool FileFamily::dispatch(Request& r) {
    using namespace channel;
    const std::string& n = r.name;
    // Every file command runs on the task runner: a rename, a flush or a test of a path on a slow or dead
    // disk would hold the window. A task owns what it uses (a stuck one may return after the end).
    auto later = [this](Request req, std::function<void(const Request&)> body) {
        tasks_.post([req = std::move(req), body = std::move(body)] { body(req); });
    };
    const std::shared_ptr<HostAccess> acc = access_;

    if (n == "file_read" || n == "file_write") {
        std::string path;
        std::shared_ptr<const Assembly> assembly;
        std::optional<std::uint64_t> offset, length;
        if (!with_arguments(r, [&] {
                path = arg_string(r, "path");
                if (n == "file_write") assembly = assembly_of(r);
                if (n == "file_read") {
                    offset = arg_bytes(r, "offset");
                    length = arg_bytes(r, "length");
                }
            }))
            return true;
        // Bytes never travel as JSON; a JSON file_write would also truncate the file to nothing.
        if (r.transport() != Transport::binary) {
            r.reply.reject(raw_only_text(r.command));
            return true;
        }
        if (n == "file_read" && (offset || length)) {
            // A stretch, for a page that reads a large file piece by piece and tells versions apart.
            later(std::move(r), [acc, path, from = offset.value_or(0),
                                 count = length.value_or(UINT64_MAX)](const Request& q) {
                with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                    q.reply.resolve_bytes(ranged_answer(read_file_range(p, from, count, admit)));
                });
            });
        } else if (n == "file_read") {
            later(std::move(r), [acc, path](const Request& q) {
                with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                    std::uint64_t size = 0;
                    UniqueFd fd = open_for_reading(p, size, admit);
                    q.reply.resolve_file(fd.release(), size); // handed to the page whole where the platform can
                });
            });
        } else if (assembly) {
            write_assembled(std::move(r), acc, path, assembly, tasks_, releases_->writing());
        } else if (r.body_into) {
            // The page keeps the bytes until the file is open: they go into a new file beside the
            // target, which takes its place only once every byte is there.
            later(std::move(r), [acc, path, tasks = tasks_, writing = releases_->writing()](const Request& q) {
                with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                    auto out = std::make_shared<Replacement>(p, "write", admit);
                    UniqueFd fd(::fcntl(out->fd(), F_DUPFD_CLOEXEC, 0));
                    if (!fd) throw FileFailure(file_failure_text("write", p, errno));
                    body_then_commit(q, std::move(fd), p, out, tasks, writing);
                });
            });
        } else {
            later(std::move(r), [acc, path, writing = releases_->writing()](const Request& q) {
                with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                    write_file(p, q.body.data(), q.body.size(), admit);
                    q.reply.resolve_bytes({});
                });
            });
        }
        return true;
    }
    if (n == "file_read_text") {
        std::string path;
        if (!with_arguments(r, [&] { path = arg_string(r, "path"); })) return true;
        later(std::move(r), [acc, path](const Request& q) {
            with_path(*acc, q, path, [&](const auto& p, const Admit& admit) { q.reply.resolve(read_text_file(p, admit)); });
        });
        return true;
    }
    if (n == "file_exists") {
        std::string path;
        if (!with_arguments(r, [&] { path = arg_string(r, "path"); })) return true;
        later(std::move(r), [acc, path](const Request& q) {
            with_path(*acc, q, path, [&](const auto& p, const Admit&) { q.reply.resolve(path_exists(p)); });
        });
        return true;
    }
    if (n == "dir_create") {
        std::string path;
        bool recursive = false;
        if (!with_arguments(r, [&] {
                path = arg_string(r, "path");
                if (r.args.contains("recursive") && !r.args["recursive"].is_null()) recursive = arg_bool(r, "recursive");
            }))
            return true;
        later(std::move(r), [acc, path, recursive](const Request& q) {
            with_path(*acc, q, path, [&](const auto& p, const Admit&) {
                create_folder(p, recursive);
                q.reply.resolve(nullptr);
            });
        });
        return true;
    }
    if (n == "file_copy" || n == "file_rename") {
        std::string from, to;
        bool link = false;
        if (!with_arguments(r, [&] {
                from = arg_string(r, "from");
                to = arg_string(r, "to");
                if (n == "file_copy" && r.args.is_object() && r.args.contains("link") && !r.args["link"].is_null())
                    link = arg_bool(r, "link");
            }))
            return true;
        const std::shared_ptr<LateRelease> releases = releases_;
        if (n == "file_copy") {
            later(std::move(r), [acc, from, to, link, releases](const Request& q) {
                with_paths(*acc, q, from, to, [&](const auto& f, const auto& t, const Admit& af, const Admit& at) {
                    ReplacedFile replaced;
                    if (!link || !link_file_over(f, t, af, at, &replaced)) copy_file_over(f, t, af, at);
                    releases->keep(std::move(replaced));
                    q.reply.resolve(nullptr);
                });
            });
        } else {
            // The rename waits for the disk to hold the folder's new entry: not on the main thread.
            later(std::move(r), [acc, from, to, releases](const Request& q) {
                with_paths(*acc, q, from, to, [&](const auto& f, const auto& t, const Admit& af, const Admit& at) {
                    releases->keep(rename_file(f, t, af, at));
                    q.reply.resolve(nullptr);
                });
            });
        }
        return true;
    }
    if (n == "file_set_aside") {
        std::string path;
        if (!with_arguments(r, [&] { path = arg_string(r, "path"); })) return true;
        later(std::move(r), [acc, path](const Request& q) {
            with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                q.reply.resolve(set_aside_file(p, "set aside", admit).string());
            });
        });
        return true;
    }
    if (n == "file_remove") {
        std::string path;
        if (!with_arguments(r, [&] { path = arg_string(r, "path"); })) return true;
        later(std::move(r), [acc, path](const Request& q) {
            with_path(*acc, q, path, [&](const auto& p, const Admit& admit) {
                remove_file(p, admit);
                q.reply.resolve(nullptr);
            });
        });
        return true;
    }
    return false;
}

} // namespace qvn::services
