#include "app/run_app.hpp"

#include "app/host_families.hpp"
#include "app/shell.hpp"
#include "app/start_options.hpp"
#include "assets/generated_table.hpp"
#include "channel/family.hpp"
#include "config/context.hpp"
#include "core/run_key.hpp"
#include "own/own_commands.hpp"
#include "own/startup_file.hpp"
#include "pdf/print_sheet.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/host_parts.hpp"
#include "services/host_access.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

namespace qvn::app {
namespace {

constexpr std::size_t kContextStack = 8u * 1024u * 1024u;
constexpr const char* kContextThreadName = "gen-app-context"; // 15 characters: the kernel's limit

struct ContextJob {
    assets::AssetTable table;
    std::optional<config::ApplicationContext> result;
};

void* context_thread(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    try {
        job->result.emplace(config::make_context(job->table));
    } catch (const std::bad_alloc&) {
        std::fputs("quorvane: memory allocation failed while the application context was built\n", stderr);
        std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvane: %s\n", e.what());
    } catch (...) {
    }
    return nullptr;
}

config::ApplicationContext build_context_on_thread(assets::AssetTable table) {
    ContextJob job{table, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &context_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_setname_np(thread, kContextThreadName);
    pthread_join(thread, nullptr);
    if (!job.result) {
        std::fputs("quorvane: the generated application context failed during creation\n", stderr);
        std::_Exit(101);
    }
    return std::move(*job.result);
}

// Inherited inspector variables would offer the page for remote inspection on a local port.
void drop_inspector_variables() {
    std::vector<std::string> names;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("WEBKIT_INSPECTOR_")) names.emplace_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& n : names) ::unsetenv(n.c_str());
}

} // namespace

int run_app(const std::vector<std::string>& argv) {
    StartOptions options = read_start_options(argv, [](const char* name) { return std::getenv(name); });
    if (!options.automation) drop_inspector_variables();
    // A document named on the command line is admitted like a picked one, by its absolute path.
    std::optional<std::string> startup;
    if (options.process_args.size() >= 2 && own::names_document(options.process_args[1])) {
        options.process_args[1] = own::startup_argument_path(options.process_args[1]);
        startup = options.process_args[1];
    }

    // 1–2: the key and the command script.
    ShellBuilder builder(draw_run_key());

    // 3: the host-service families: dialogs, file access, settings file, link opening. They share
    // one access layer (scopes and run allowances) with the platform's drops.
    auto access = std::make_shared<services::HostAccess>(std::make_shared<access::FixedFolders>(gtk::system_folders()));
    register_host_families(builder, {access, gtk::dialog_backend_factory(), &gtk::launch_default_handler});

    // 4: the own dispatcher.
    auto own = std::make_shared<own::OwnCommands>(
        options.process_args, [](channel::Request r, channel::HostServices& services) {
            gtk::GtkPlatform& platform = gtk::GtkPlatform::of(services);
            pdf::run_print_sheet(
                std::move(r), services, [&platform](const pdf::PrintSheetArgs& a) { return platform.print_page(a); },
                [&platform](const pdf::PrintPartArgs& a) { return platform.print_part(a); });
        },
        &gtk::read_clipboard_image,
        [](channel::Request r, channel::HostServices& services) { gtk::answer_view_picture(gtk::GtkPlatform::of(services), std::move(r)); });
    builder.invoke_handler([own](channel::Request& r, channel::HostServices& s) { return own->dispatch(r, s); });

    // 5–6: the context, on its own thread.
    config::ApplicationContext context = build_context_on_thread(assets::generated_asset_table());

    // The permission check reads the context's table for every request.
    builder.permission_check(services::permission_check(services::permission_table_of(context)));

    // 7: the shell (families start here).
    gtk::PlatformOptions platform_options;
    platform_options.automation = options.automation;
    platform_options.access = access;
    platform_options.print_to_pdf = options.print_to_pdf;
    platform_options.print_part_units = options.print_part_units;
    platform_options.print_fail_part = options.print_fail_part;
    platform_options.report_repaints = options.report_repaints;
    std::unique_ptr<Shell> shell;
    try {
        shell = builder.build(std::move(context), gtk::platform_factory(platform_options));
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("error while running the application: ") + e.what());
    }
    if (startup) access->control().allow_file(*startup);

    // 8: the message loop, until the last window is gone.
    return shell->run();
}

} // namespace qvn::app
