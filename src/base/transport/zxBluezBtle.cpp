/*
 * Drives Bluetooth Low Energy devices through BlueZ's D-Bus objects. A public call is passed to
 * Bus, which checks or marks its cache under a lock and queues a task; the task runs on the bus's
 * own thread and makes an asynchronous D-Bus call. Replies and signals arrive on that same thread,
 * update the cache and are passed to the delegate, so queries are answered from the cache without
 * a bus call. Objects are keyed by D-Bus path inside and by an address-based identifier outside.
 * Without GIO the same methods exist but report no adapter.
 */
#include "transport/zxBluezBtle.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <wx/utils.h>

#ifdef QV_HAVE_GIO
#include <gio/gio.h>
#endif

namespace {

// The identifier of a device is a UUID made from its address, so that the
// lists keep one form whatever the system.
const char kIdentifierPrefix[] = "00000000-0000-1000-8000-";

} // namespace

// Positions 2, 5, 8 and so on must hold a colon, the rest hexadecimal digits. "00:1A:7D:DA:71:13"
// gives "00000000-0000-1000-8000-001A7DDA7113". An empty result stands for a malformed or empty
// address.
wxString CzxBluezBtle::IdentifierOfAddress(const wxString& address)
{
    wxString digits;
    for (size_t i = 0; i < address.length(); ++i) {
        const wxUniChar c = address[i];
        if (i % 3 == 2) {
            if (c != ':')
                return wxString();
            continue;
        }
        if (!wxIsxdigit(c))
            return wxString();
        digits += c;
    }
    // The loop accepts a text that stops early, such as "00:1A", so the full length is checked
    // here.
    if (address.length() != 17 || digits.length() != 12)
        return wxString();
    return (wxString(kIdentifierPrefix) + digits).Upper();
}

// The way back from IdentifierOfAddress. The prefix takes 24 of the 36 characters and the last 12
// are the address digits. The result is in upper case, which is why addresses are compared without
// regard to case.
wxString CzxBluezBtle::AddressOfIdentifier(const wxString& identifier)
{
    const wxString upper = identifier.Upper();
    if (!upper.StartsWith(wxString(kIdentifierPrefix).Upper()) || upper.length() != 36)
        return wxString();
    const wxString digits = upper.Mid(24);
    wxString address;
    for (size_t i = 0; i < 12; ++i) {
        if (!wxIsxdigit(digits[i]))
            return wxString();
        // A colon goes before digits 2, 4, 6, 8 and 10, which gives six pairs.
        if (i > 0 && i % 2 == 0)
            address += ':';
        address += digits[i];
    }
    return address;
}

#ifdef QV_HAVE_GIO

namespace {

const char kBluez[] = "org.bluez";
const char kAdapterInterface[] = "org.bluez.Adapter1";
const char kDeviceInterface[] = "org.bluez.Device1";
const char kServiceInterface[] = "org.bluez.GattService1";
const char kCharacteristicInterface[] = "org.bluez.GattCharacteristic1";
// Calls that the device may take long to answer (a connection) and the rest.
constexpr int kConnectLimitMs = 30000;
// Also the default limit in CallWithReply. The limit bounds the wait for the reply; the bus thread
// is not blocked meanwhile.
constexpr int kCallLimitMs = 5000;
// How long the platform waits at its start for the bus's first answer.
constexpr int kStartLimitMs = 3000;

// What the cache knows of one device, kept under its object path. The connecting flag is set by
// Connect and cleared by its reply; the other fields come from BlueZ's properties, and connected
// is also set by a successful Connect.
struct Device
{
    wxString address;
    wxString name;
    bool connected = false;
    bool connecting = false;
    bool servicesResolved = false;
    std::vector<wxString> uuids;
};

// The device field is the object path of the owning device, the key into m_devices.
struct Service
{
    wxString uuid;
    std::string device;
};

// The service field is the object path of the owning service. A characteristic therefore reaches
// its device in two steps, through m_services and then m_devices.
struct Characteristic
{
    wxString uuid;
    std::string service;
    bool notifying = false;
};

wxString ToText(GVariant* value)
{
    // Serves strings and object paths alike, since GLib reads both with the same call. The text is
    // copied, so the variant may be released afterwards.
    return value ? wxString::FromUTF8(g_variant_get_string(value, nullptr)) : wxString();
}

// A property of a{sv}, of the type given; none when absent or of another type.
GVariant* Lookup(GVariant* properties, const char* name, const GVariantType* type)
{
    return properties ? g_variant_lookup_value(properties, name, type) : nullptr;
}

// Leaves out untouched when the property is absent. Change signals carry just the properties that
// changed, so the cached value of the others must survive the lookup.
bool LookupBool(GVariant* properties, const char* name, bool& out)
{
    GVariant* value = Lookup(properties, name, G_VARIANT_TYPE_BOOLEAN);
    if (!value)
        return false;
    out = g_variant_get_boolean(value);
    // The lookup returned a reference of its own, which has to be given back.
    g_variant_unref(value);
    return true;
}

bool LookupText(GVariant* properties, const char* name, const GVariantType* type, wxString& out)
{
    GVariant* value = Lookup(properties, name, type);
    if (!value)
        return false;
    out = ToText(value);
    g_variant_unref(value);
    return true;
}

bool LookupUuids(GVariant* properties, std::vector<wxString>& out)
{
    GVariant* value = Lookup(properties, "UUIDs", G_VARIANT_TYPE_STRING_ARRAY);
    if (!value)
        return false;
    // A list that is present replaces the old one as a whole; an absent one leaves it as it was.
    out.clear();
    const gsize count = g_variant_n_children(value);
    for (gsize i = 0; i < count; ++i) {
        GVariant* one = g_variant_get_child_value(value, i);
        out.push_back(ToText(one).Lower());
        g_variant_unref(one);
    }
    g_variant_unref(value);
    return true;
}

// Tells whether the device lists the service among its UUIDs. A device whose UUIDs have not come
// yet offers nothing, and so is not reported by a scan until they do.
bool Offers(const Device& device, const wxString& service)
{
    for (const wxString& uuid : device.uuids)
        if (uuid.IsSameAs(service, false))
            return true;
    return false;
}

wxString ErrorText(GError* error)
{
    // The delegate gets this text with its results, and an empty one means that the call
    // succeeded.
    return error ? wxString::FromUTF8(error->message) : wxString();
}

} // namespace

// The bus side: a GLib main context on a thread of its own. The cache of
// BlueZ's objects is behind the lock; reports go out without it held.
class CzxBluezBtle::Bus
{
public:
    explicit Bus(CzxBluezBtle& owner) : m_owner(owner)
    {
        // The context and the loop must exist before the thread starts, because Run uses both at
        // once.
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_thread = std::thread([this] { Run(); });
        // Bounded: a bus that never answers leaves the adapter unsupported.
        for (int waited = 0; waited < kStartLimitMs && !IsReady(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~Bus()
    {
        // The quit is queued as a task, so it takes effect inside the running loop. Called
        // directly, it could come before g_main_loop_run and be lost, and the join would then wait
        // for good.
        Invoke([this] { g_main_loop_quit(m_loop); });
        // Run still uses the loop and the context until it returns, so both are released after the
        // join. The owner must therefore not be destroyed from a delegate call, which runs on the
        // thread joined here.
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Runs the task on the bus's thread, later, never inside the caller.
    void Invoke(std::function<void()> task)
    {
        {
            // Tasks are taken out in the order they were put in, so a caller's successive
            // operations reach BlueZ in that order.
            std::lock_guard<std::mutex> lock(m_taskLock);
            m_tasks.push_back(std::move(task));
        }
        // Each task brings one source, but RunTasks empties the whole queue; a source that fires
        // later may find nothing left and just returns.
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                static_cast<Bus*>(data)->RunTasks();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(source, m_context);
        // The context holds its own reference once the source is attached, so this one can go.
        g_source_unref(source);
    }

    bool IsReady() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ready;
    }

    int GetState() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The order of the tests matters: before the first answer an empty adapter path means not
        // yet known, afterwards it means that there is none.
        if (!m_ready)
            return BTLE_STATE_UNKNOWN;
        if (m_adapter.empty())
            return BTLE_STATE_UNSUPPORTED;
        return m_powered ? BTLE_STATE_POWERED_ON : BTLE_STATE_POWERED_OFF;
    }

    bool StartScan(const wxString& service)
    {
        std::string adapter;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // True from this method means that the scan was queued. What BlueZ answers to the two
            // discovery calls is not looked at.
            if (m_adapter.empty() || !m_powered)
                return false;
            adapter = m_adapter;
            // Set before the task runs, so a device that turns up in between already counts for
            // this scan.
            m_scanning = true;
            m_scanService = service.Lower();
            // A new scan starts with a clean record and so reports devices that an earlier scan
            // has reported.
            m_reported.clear();
        }
        Invoke([this, adapter, service] {
            GVariantBuilder filter;
            g_variant_builder_init(&filter, G_VARIANT_TYPE("a{sv}"));
            // The string must outlive the array below, which holds just a pointer into it;
            // g_variant_new_strv then makes its own copy.
            const std::string uuid(service.Lower().utf8_str());
            const char* uuids[] = {uuid.c_str(), nullptr};
            g_variant_builder_add(&filter, "{sv}", "UUIDs", g_variant_new_strv(uuids, 1));
            g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("le"));
            // The filter goes out before the discovery starts, on the same connection. Building
            // the tuple uses up the builder, so it needs no clearing.
            Call(adapter, kAdapterInterface, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter), kCallLimitMs,
                 nullptr);
            Call(adapter, kAdapterInterface, "StartDiscovery", nullptr, kCallLimitMs, nullptr);
            // Those already heard of are reported as a scan would.
            std::vector<CzxBtlePeripheral> found;
            {
                // The peripherals are copied under the lock and reported after it. ShouldReport
                // also records them, so a device found here is not reported again by the next
                // signal under the same name.
                std::lock_guard<std::mutex> lock(m_lock);
                for (const auto& each : m_devices)
                    if (ShouldReport(each.first, each.second))
                        found.push_back(Peripheral(each.second));
            }
            for (const CzxBtlePeripheral& peripheral : found)
                Report([&](CzxBtleDelegate& d) { d.OnDiscovered(peripheral); });
        });
        return true;
    }

    void StopScan()
    {
        std::string adapter;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A second stop sends nothing to BlueZ. Clearing the flag silences further discovery
            // reports at once, before BlueZ has answered.
            if (!m_scanning)
                return;
            m_scanning = false;
            adapter = m_adapter;
        }
        if (!adapter.empty())
            Invoke([this, adapter] { Call(adapter, kAdapterInterface, "StopDiscovery", nullptr, kCallLimitMs, nullptr); });
    }

    bool IsScanning() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_scanning;
    }

    bool Retrieve(const wxString& identifier, CzxBtlePeripheral& out) const
    {
        // Answered from the cache alone. When the device is unknown, out keeps what it held.
        std::lock_guard<std::mutex> lock(m_lock);
        const Device* device = FindDevice(identifier);
        if (!device)
            return false;
        out = Peripheral(*device);
        return true;
    }

    std::vector<CzxBtlePeripheral> RetrieveConnected(const wxString& service) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<CzxBtlePeripheral> connected;
        // Goes by the cached connection flag, so devices that another program connected are
        // included if BlueZ reports them as connected.
        for (const auto& each : m_devices)
            if (each.second.connected && Offers(each.second, service))
                connected.push_back(Peripheral(each.second));
        return connected;
    }

    void Connect(const wxString& identifier)
    {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            path = DevicePath(identifier);
            // An identifier that matches no cached device ends the call here, without a report to
            // the delegate.
            if (path.empty())
                return;
            // The path was found under this same lock, so the index does not create an entry.
            // GetPeripheralState answers "connecting" from here on, before the call has gone out.
            m_devices[path].connecting = true;
        }
        Invoke([this, path, identifier] {
            Call(path, kDeviceInterface, "Connect", nullptr, kConnectLimitMs, [this, path, identifier](GError* error) {
                bool already = false;
                // AlreadyConnected reaches the goal of the call, so it is reported as a connection
                // and not as a failure.
                if (error && g_dbus_error_is_remote_error(error)) {
                    gchar* remote = g_dbus_error_get_remote_error(error);
                    already = remote && std::string(remote) == "org.bluez.Error.AlreadyConnected";
                    g_free(remote);
                }
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // Looked up afresh, because the device may have been removed while the call
                    // ran; indexing the map would bring it back as an empty entry.
                    auto found = m_devices.find(path);
                    if (found != m_devices.end()) {
                        found->second.connecting = false;
                        if (!error || already)
                            found->second.connected = true;
                    }
                }
                // The delegate is called after the lock is released, so it may ask for the state
                // or start the next step from inside the call.
                if (error && !already) {
                    const wxString text = ErrorText(error);
                    Report([&](CzxBtleDelegate& d) { d.OnFailedToConnect(identifier, text); });
                } else {
                    Report([&](CzxBtleDelegate& d) { d.OnConnected(identifier); });
                }
            });
        });
    }

    void Disconnect(const wxString& identifier)
    {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The cache is not changed here. The flag falls when BlueZ signals Connected as false,
            // which ChangeDevice takes in.
            path = DevicePath(identifier);
        }
        if (!path.empty())
            Invoke([this, path] { Call(path, kDeviceInterface, "Disconnect", nullptr, kCallLimitMs, nullptr); });
    }

    int GetPeripheralState(const wxString& identifier) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Device* device = FindDevice(identifier);
        if (!device)
            return BTLE_PERIPHERAL_DISCONNECTED;
        // Connected wins over connecting, since BlueZ may signal the connection before the reply
        // to Connect has cleared the other flag.
        if (device->connected)
            return BTLE_PERIPHERAL_CONNECTED;
        return device->connecting ? BTLE_PERIPHERAL_CONNECTING : BTLE_PERIPHERAL_DISCONNECTED;
    }

    void DiscoverServices(const wxString& identifier)
    {
        // Looks at the cache on the bus's thread, the one on which signals change it, so
        // ServicesResolved cannot arrive between the test and the entry in the waiting set.
        Invoke([this, identifier] {
            std::string path;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                path = DevicePath(identifier);
                if (path.empty())
                    return;
                // BlueZ resolves the services itself; they are told once resolved.
                if (!m_devices[path].servicesResolved) {
                    // ChangeDevice takes the path out again and reports when the services are
                    // resolved. Asking twice before that leaves one entry and brings one report.
                    m_awaitingServices.insert(path);
                    return;
                }
            }
            ReportServices(path);
        });
    }

    void DiscoverCharacteristics(const wxString& identifier, const wxString& service,
                                 const std::vector<wxString>& wanted)
    {
        // Answered from the cache without a call to BlueZ, but still through a task, so the report
        // does not come inside the caller's own call.
        Invoke([this, identifier, service, wanted] {
            std::vector<wxString> found;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                const std::string device = DevicePath(identifier);
                for (const auto& each : m_characteristics) {
                    // A characteristic whose service is not in the cache cannot be tied to a
                    // device and is passed over.
                    const auto owner = m_services.find(each.second.service);
                    if (owner == m_services.end() || owner->second.device != device ||
                        !owner->second.uuid.IsSameAs(service, false))
                        continue;
                    for (const wxString& uuid : wanted)
                        if (uuid.IsSameAs(each.second.uuid, false))
                            found.push_back(each.second.uuid);
                }
            }
            const wxString lower = service.Lower();
            // The report goes out even when nothing matched; the list is then empty, and the
            // delegate can tell that the search is over.
            Report([&](CzxBtleDelegate& d) { d.OnCharacteristicsDiscovered(identifier, lower, found); });
        });
    }

    void SetNotify(const wxString& identifier, const wxString& characteristic, bool on)
    {
        Invoke([this, identifier, characteristic, on] {
            const std::string path = CharacteristicPath(identifier, characteristic);
            // No report follows for a characteristic that is not in the cache.
            if (path.empty())
                return;
            Call(path, kCharacteristicInterface, on ? "StartNotify" : "StopNotify", nullptr, kCallLimitMs,
                 [this, path, identifier, characteristic, on](GError* error) {
                     // The flag changes when BlueZ has agreed, not when the call is made; a
                     // failure leaves it as it was and hands its text to the delegate.
                     if (!error) {
                         std::lock_guard<std::mutex> lock(m_lock);
                         auto found = m_characteristics.find(path);
                         if (found != m_characteristics.end())
                             found->second.notifying = on;
                     }
                     const wxString text = ErrorText(error);
                     const wxString lower = characteristic.Lower();
                     Report([&](CzxBtleDelegate& d) { d.OnNotifyStateChanged(identifier, lower, text); });
                 });
        });
    }

    bool IsNotifying(const wxString& identifier, const wxString& characteristic) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // An unknown characteristic gives an empty path, which is not found in the map, so the
        // answer is false.
        const std::string path = CharacteristicPathLocked(identifier, characteristic);
        const auto found = m_characteristics.find(path);
        return found != m_characteristics.end() && found->second.notifying;
    }

    void WriteValue(const wxString& identifier, const wxString& characteristic, const uint8_t* bytes, size_t n,
                    bool withResponse)
    {
        // The task runs after the caller has returned, so the bytes are copied here and the caller
        // may reuse its buffer.
        const std::vector<uint8_t> value(bytes, bytes + n);
        Invoke([this, identifier, characteristic, value, withResponse] {
            const std::string path = CharacteristicPath(identifier, characteristic);
            if (path.empty())
                return;
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
            // A "request" is acknowledged by the device, a "command" is not.
            g_variant_builder_add(&options, "{sv}", "type", g_variant_new_string(withResponse ? "request" : "command"));
            GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.data(), value.size(), 1);
            // In the format, @ay takes the finished byte array and a{sv} takes the builder; both
            // are used up by the new tuple.
            Call(path, kCharacteristicInterface, "WriteValue", g_variant_new("(@aya{sv})", data, &options),
                 kCallLimitMs, [this, identifier, characteristic, withResponse](GError* error) {
                     // Writes without response report only their failures.
                     if (!withResponse && !error)
                         return;
                     const wxString text = ErrorText(error);
                     const wxString lower = characteristic.Lower();
                     Report([&](CzxBtleDelegate& d) { d.OnWrote(identifier, lower, text); });
                 });
        });
    }

    void ReadValue(const wxString& identifier, const wxString& characteristic)
    {
        Invoke([this, identifier, characteristic] {
            const std::string path = CharacteristicPath(identifier, characteristic);
            if (path.empty())
                return;
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
            CallWithReply(path, kCharacteristicInterface, "ReadValue", g_variant_new("(a{sv})", &options),
                          [this, identifier, characteristic](GVariant* reply, GError* error) {
                              std::vector<uint8_t> value;
                              // There is a reply or an error, not both. After an error the
                              // delegate gets no bytes and the error's text.
                              if (reply) {
                                  GVariant* bytes = g_variant_get_child_value(reply, 0);
                                  gsize n = 0;
                                  const auto* data =
                                      static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
                                  // The data belongs to the variant, so it is copied before the
                                  // variant is released.
                                  value.assign(data, data + n);
                                  g_variant_unref(bytes);
                              }
                              const wxString text = ErrorText(error);
                              const wxString lower = characteristic.Lower();
                              Report([&](CzxBtleDelegate& d) {
                                  d.OnValue(identifier, lower, value.data(), value.size(), text);
                              });
                          });
        });
    }

private:
    using Done = std::function<void(GError*)>;
    using Replied = std::function<void(GVariant*, GError*)>;

    void Run()
    {
        // GLib delivers signals and replies to the context that is the thread's default when they
        // are asked for. Without this line they would go to the global context, which this loop
        // does not run.
        g_main_context_push_thread_default(m_context);
        GError* error = nullptr;
        wxString address;
        // A non-empty variable names the bus to use instead of the system bus; an empty one counts
        // as not set.
        if (wxGetEnv("QUORVANTI_BLUEZ_BUS", &address) && !address.empty())
            m_bus = g_dbus_connection_new_for_address_sync(
                address.utf8_str(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        else
            m_bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
        if (error)
            g_error_free(error);
        if (m_bus) {
            // The shared system bus connection would otherwise end the process when the bus closes
            // it.
            g_dbus_connection_set_exit_on_close(m_bus, FALSE);
            // The signals are subscribed to before the objects are fetched, so an object added in
            // between is not missed. The null member lets both InterfacesAdded and
            // InterfacesRemoved through.
            m_signals.push_back(g_dbus_connection_signal_subscribe(
                m_bus, kBluez, "org.freedesktop.DBus.ObjectManager", nullptr, nullptr, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, &Bus::OnSignal, this, nullptr));
            m_signals.push_back(g_dbus_connection_signal_subscribe(
                m_bus, kBluez, "org.freedesktop.DBus.Properties", "PropertiesChanged", nullptr, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, &Bus::OnSignal, this, nullptr));
            // The watch calls back once with the state at the start, then on changes. Each way
            // leads to SetReady, so the constructor's wait ends whether or not BlueZ is running.
            m_watch = g_bus_watch_name_on_connection(m_bus, kBluez, G_BUS_NAME_WATCHER_FLAGS_NONE, &Bus::OnAppeared,
                                                     &Bus::OnVanished, this, nullptr);
        } else {
            // With no bus there is nothing to wait for, and GetState then answers that the adapter
            // is unsupported.
            SetReady();
        }
        g_main_loop_run(m_loop);
        if (m_bus) {
            // The watch and the subscriptions hold a bare pointer to this object, so they are
            // ended on this thread before the object goes.
            g_bus_unwatch_name(m_watch);
            for (guint id : m_signals)
                g_dbus_connection_signal_unsubscribe(m_bus, id);
            g_object_unref(m_bus);
        }
        // Sources still queued (replies, tasks) are dropped with the context.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
    }

    // The tasks pass through a lock of our own, so that the hand-over
    // between threads is plain to see.
    void RunTasks()
    {
        for (;;) {
            std::function<void()> task;
            {
                // The lock covers just the taking out. A task runs without it, so the task may
                // queue another, which this same loop then picks up.
                std::lock_guard<std::mutex> lock(m_taskLock);
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    void SetReady()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Once set, the flag stays set, even when BlueZ vanishes later; from then on the empty
        // adapter path tells the state.
        m_ready = true;
    }

    // Calls the delegate on the bus's thread, or drops the report when there is none. Callers must
    // not hold m_lock: it is not recursive, and a delegate that asks for a state would lock it
    // again.
    template <typename F> void Report(F&& call)
    {
        if (CzxBtleDelegate* delegate = m_owner.GetDelegate())
            call(*delegate);
    }

    // Carries a reply handler through GLib's plain data pointer. It is made on the heap for one
    // call, and the completion callback takes ownership and frees it.
    struct Pending
    {
        Bus* bus;
        Replied replied;
    };

    void CallWithReply(const std::string& path, const char* interface, const char* method, GVariant* parameters,
                       Replied replied, int limitMs = kCallLimitMs)
    {
        if (!m_bus) {
            // The parameters come in as a floating reference, normally taken over by the call.
            // Sinking and dropping it frees them; the reply handler is not run in this case.
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return;
        }
        auto* pending = new Pending{this, std::move(replied)};
        g_dbus_connection_call(
            m_bus, kBluez, path.c_str(), interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, limitMs,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GError* error = nullptr;
                // The handler borrows the reply and the error, which are freed right after it.
                // Whatever it wants to keep, it has to copy.
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (pending->replied)
                    pending->replied(reply, error);
                if (reply)
                    g_variant_unref(reply);
                if (error)
                    g_error_free(error);
            },
            pending);
    }

    void Call(const std::string& path, const char* interface, const char* method, GVariant* parameters, int limitMs,
              Done done)
    {
        // For calls whose answer matters just as success or failure. A null done ignores both, as
        // the scan calls do.
        CallWithReply(
            path, interface, method, parameters,
            [done](GVariant*, GError* error) {
                if (done)
                    done(error);
            },
            limitMs);
    }

    static void OnAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data)
    {
        auto* bus = static_cast<Bus*>(data);
        // Fills the cache from one listing, at the start and again when BlueZ returns after a
        // restart. Later changes come as signals.
        bus->CallWithReply("/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
                           [bus](GVariant* reply, GError*) {
                               if (reply) {
                                   GVariant* objects = g_variant_get_child_value(reply, 0);
                                   GVariantIter iter;
                                   g_variant_iter_init(&iter, objects);
                                   const gchar* path = nullptr;
                                   GVariant* interfaces = nullptr;
                                   // The "&" borrows the path from the message, while "@" hands
                                   // over a reference to the interfaces, so just the latter is
                                   // released in the loop.
                                   while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
                                       bus->AddInterfaces(path, interfaces);
                                       g_variant_unref(interfaces);
                                   }
                                   g_variant_unref(objects);
                               }
                               // Set even after an error, so that the constructor does not wait
                               // out its full limit.
                               bus->SetReady();
                           });
    }

    static void OnVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto* bus = static_cast<Bus*>(data);
        {
            // The object paths mean nothing once BlueZ is gone, so devices, services,
            // characteristics and waiting requests go together. Services still awaited are not
            // reported.
            std::lock_guard<std::mutex> lock(bus->m_lock);
            bus->m_adapter.clear();
            bus->m_powered = false;
            bus->m_scanning = false;
            bus->m_devices.clear();
            bus->m_services.clear();
            bus->m_characteristics.clear();
            bus->m_awaitingServices.clear();
        }
        bus->SetReady();
    }

    static void OnSignal(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                         const gchar* signal, GVariant* parameters, gpointer data)
    {
        auto* bus = static_cast<Bus*>(data);
        const std::string name(signal);
        // The type is checked before the values are unpacked, because g_variant_get requires that
        // the format fits the variant.
        if (name == "InterfacesAdded" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa{sa{sv}})"))) {
            const gchar* object = nullptr;
            GVariant* interfaces = nullptr;
            g_variant_get(parameters, "(&o@a{sa{sv}})", &object, &interfaces);
            bus->AddInterfaces(object, interfaces);
            g_variant_unref(interfaces);
        } else if (name == "InterfacesRemoved" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oas)"))) {
            const gchar* object = nullptr;
            // The list of removed interfaces is skipped: the loss of one of them removes the whole
            // object from the cache.
            g_variant_get(parameters, "(&oas)", &object, nullptr);
            bus->RemoveObject(object);
        } else if (name == "PropertiesChanged" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
            const gchar* changedInterface = nullptr;
            GVariant* changed = nullptr;
            // The names of invalidated properties are skipped too; their cached values stay until
            // a new value arrives.
            g_variant_get(parameters, "(&s@a{sv}as)", &changedInterface, &changed, nullptr);
            bus->ChangeProperties(path, changedInterface, changed);
            g_variant_unref(changed);
        }
        (void)interface;
    }

    void AddInterfaces(const std::string& path, GVariant* interfaces)
    {
        GVariantIter iter;
        g_variant_iter_init(&iter, interfaces);
        const gchar* interface = nullptr;
        GVariant* properties = nullptr;
        while (g_variant_iter_next(&iter, "{&s@a{sv}}", &interface, &properties)) {
            const std::string name(interface);
            if (name == kAdapterInterface) {
                std::lock_guard<std::mutex> lock(m_lock);
                // The first adapter stays the one in use, and news of a second is ignored. The
                // same path is let through again to refresh its power state.
                if (m_adapter.empty() || m_adapter == path) {
                    m_adapter = path;
                    LookupBool(properties, "Powered", m_powered);
                }
            } else if (name == kDeviceInterface) {
                // Not wrapped in a lock here as the other branches are, since AddDevice locks for
                // itself and then reports without the lock.
                AddDevice(path, properties);
            } else if (name == kServiceInterface) {
                std::lock_guard<std::mutex> lock(m_lock);
                // Creates the entry or refreshes it. Links are kept as paths, so a service may be
                // added before its device, and a characteristic before its service.
                Service& service = m_services[path];
                LookupText(properties, "UUID", G_VARIANT_TYPE_STRING, service.uuid);
                service.uuid.MakeLower();
                wxString device;
                LookupText(properties, "Device", G_VARIANT_TYPE_OBJECT_PATH, device);
                service.device = std::string(device.utf8_str());
            } else if (name == kCharacteristicInterface) {
                std::lock_guard<std::mutex> lock(m_lock);
                Characteristic& characteristic = m_characteristics[path];
                LookupText(properties, "UUID", G_VARIANT_TYPE_STRING, characteristic.uuid);
                characteristic.uuid.MakeLower();
                wxString service;
                LookupText(properties, "Service", G_VARIANT_TYPE_OBJECT_PATH, service);
                characteristic.service = std::string(service.utf8_str());
                LookupBool(properties, "Notifying", characteristic.notifying);
            }
            g_variant_unref(properties);
        }
    }

    void AddDevice(const std::string& path, GVariant* properties)
    {
        CzxBtlePeripheral discovered;
        bool report = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Device& device = m_devices[path];
            LookupText(properties, "Address", G_VARIANT_TYPE_STRING, device.address);
            LookupText(properties, "Name", G_VARIANT_TYPE_STRING, device.name);
            LookupBool(properties, "Connected", device.connected);
            LookupBool(properties, "ServicesResolved", device.servicesResolved);
            // ShouldReport tests the UUIDs and the address, so the properties must be taken in
            // before it is asked.
            LookupUuids(properties, device.uuids);
            report = ShouldReport(path, device);
            discovered = Peripheral(device);
        }
        if (report && !discovered.identifier.empty())
            Report([&](CzxBtleDelegate& d) { d.OnDiscovered(discovered); });
    }

    void RemoveObject(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (path == m_adapter) {
            m_adapter.clear();
            m_powered = false;
            m_scanning = false;
        }
        // The path belongs to one kind of object, but erasing an absent key does nothing, so each
        // map is simply tried.
        m_devices.erase(path);
        m_services.erase(path);
        m_characteristics.erase(path);
        m_awaitingServices.erase(path);
    }

    void ChangeProperties(const std::string& path, const std::string& interface, GVariant* changed)
    {
        if (interface == kAdapterInterface) {
            std::lock_guard<std::mutex> lock(m_lock);
            // The lookup writes the new power state into m_powered, and the last test reads it. A
            // scan ends with the power and has to be started again after it returns.
            if (path == m_adapter && LookupBool(changed, "Powered", m_powered) && !m_powered)
                m_scanning = false;
        } else if (interface == kDeviceInterface) {
            ChangeDevice(path, changed);
        } else if (interface == kCharacteristicInterface) {
            ChangeCharacteristic(path, changed);
        }
    }

    void ChangeDevice(const std::string& path, GVariant* changed)
    {
        bool servicesNow = false, report = false;
        CzxBtlePeripheral peripheral;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto found = m_devices.find(path);
            // A change to a device that was not announced is ignored rather than stored as an
            // entry without an address.
            if (found == m_devices.end())
                return;
            Device& device = found->second;
            LookupText(changed, "Name", G_VARIANT_TYPE_STRING, device.name);
            LookupUuids(changed, device.uuids);
            if (LookupBool(changed, "Connected", device.connected) && !device.connected) {
                // Services and notifications do not outlast the connection. Clearing both makes
                // DiscoverServices wait for a fresh resolution after the next connection.
                device.servicesResolved = false;
                for (auto& each : m_characteristics) {
                    const auto owner = m_services.find(each.second.service);
                    if (owner != m_services.end() && owner->second.device == path)
                        each.second.notifying = false;
                }
            }
            bool resolved = false;
            if (LookupBool(changed, "ServicesResolved", resolved)) {
                device.servicesResolved = resolved;
                // The erase returns 1 if someone was waiting and 0 if not, so the request is
                // answered once and an unasked resolution is not reported.
                servicesNow = resolved && m_awaitingServices.erase(path) > 0;
            }
            report = ShouldReport(path, device);
            peripheral = Peripheral(device);
        }
        if (report && !peripheral.identifier.empty())
            Report([&](CzxBtleDelegate& d) { d.OnDiscovered(peripheral); });
        // Comes after the discovery report, and outside the lock, which ReportServices takes for
        // itself.
        if (servicesNow)
            ReportServices(path);
    }

    void ChangeCharacteristic(const std::string& path, GVariant* changed)
    {
        wxString identifier, uuid;
        std::vector<uint8_t> value;
        bool hasValue = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto found = m_characteristics.find(path);
            if (found == m_characteristics.end())
                return;
            LookupBool(changed, "Notifying", found->second.notifying);
            // A changed Value is how a notification from the device arrives. The bytes are copied,
            // since the variant lives just as long as the signal.
            if (GVariant* bytes = Lookup(changed, "Value", G_VARIANT_TYPE_BYTESTRING)) {
                gsize n = 0;
                const auto* data = static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes, &n, 1));
                value.assign(data, data + n);
                g_variant_unref(bytes);
                hasValue = true;
            }
            uuid = found->second.uuid;
            // Follows the two links, from characteristic to service to device, to find the
            // identifier the delegate knows.
            const auto service = m_services.find(found->second.service);
            if (service != m_services.end()) {
                const auto device = m_devices.find(service->second.device);
                if (device != m_devices.end())
                    identifier = IdentifierOfAddress(device->second.address);
            }
        }
        // A value of zero bytes is still reported, because hasValue and not the length decides.
        // Without a known device the value is dropped.
        if (hasValue && !identifier.empty())
            Report([&](CzxBtleDelegate& d) { d.OnValue(identifier, uuid, value.data(), value.size(), wxString()); });
    }

    void ReportServices(const std::string& path)
    {
        wxString identifier;
        std::vector<wxString> services;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto device = m_devices.find(path);
            if (device == m_devices.end())
                return;
            identifier = IdentifierOfAddress(device->second.address);
            // Lists the device's services that are in the cache now, whichever service was asked
            // for.
            for (const auto& each : m_services)
                if (each.second.device == path)
                    services.push_back(each.second.uuid);
        }
        Report([&](CzxBtleDelegate& d) { d.OnServicesDiscovered(identifier, services); });
    }

    // Under the lock. A scan reports a logger once, and again when its name
    // comes or changes, not at every advertisement.
    bool ShouldReport(const std::string& path, const Device& device)
    {
        if (!m_scanning || !Offers(device, m_scanService) || IdentifierOfAddress(device.address).empty())
            return false;
        // A device first heard of without a name is reported with an empty one, and once more when
        // its name comes; further signals with that name are held back.
        const auto reported = m_reported.find(path);
        if (reported != m_reported.end() && reported->second == device.name)
            return false;
        // Answering true also records the report, so this is to be asked when the caller will
        // report, not as a plain test.
        m_reported[path] = device.name;
        return true;
    }

    // Under the lock.
    static CzxBtlePeripheral Peripheral(const Device& device)
    {
        // The identifier is empty when the address is missing or malformed, which AddDevice and
        // ChangeDevice test before they report.
        return {IdentifierOfAddress(device.address), device.name};
    }

    std::string DevicePath(const wxString& identifier) const
    {
        // Called under the lock. A malformed identifier gives an empty address, and the test below
        // keeps it from matching a device whose address has not come.
        const wxString address = AddressOfIdentifier(identifier);
        for (const auto& each : m_devices)
            if (!address.empty() && each.second.address.IsSameAs(address, false))
                return each.first;
        return std::string();
    }

    const Device* FindDevice(const wxString& identifier) const
    {
        // The pointer leads into the map, so it is good just while the caller holds the lock. An
        // unknown identifier gives an empty path and so null.
        const auto found = m_devices.find(DevicePath(identifier));
        return found == m_devices.end() ? nullptr : &found->second;
    }

    std::string CharacteristicPathLocked(const wxString& identifier, const wxString& characteristic) const
    {
        // For callers that already hold the lock. If a device has the same UUID under two
        // services, the one whose path sorts first is taken.
        const std::string device = DevicePath(identifier);
        for (const auto& each : m_characteristics) {
            const auto owner = m_services.find(each.second.service);
            if (owner != m_services.end() && owner->second.device == device &&
                each.second.uuid.IsSameAs(characteristic, false))
                return each.first;
        }
        return std::string();
    }

    std::string CharacteristicPath(const wxString& identifier, const wxString& characteristic) const
    {
        // For tasks that do not hold the lock; taking it twice on one thread would hang.
        std::lock_guard<std::mutex> lock(m_lock);
        return CharacteristicPathLocked(identifier, characteristic);
    }

    CzxBluezBtle& m_owner;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    // Only on the bus's thread.
    GDBusConnection* m_bus = nullptr;
    std::vector<guint> m_signals;
    guint m_watch = 0;
    // Started in the constructor's body, when the members below have been constructed too.
    std::thread m_thread;
    // Guards the task queue alone, apart from m_lock, so queueing a task does not contend with the
    // cache.
    std::mutex m_taskLock;
    std::deque<std::function<void()>> m_tasks;

    // Guards the members from here to the end, which the callers' threads and the bus's thread
    // share.
    mutable std::mutex m_lock;
    bool m_ready = false;
    std::string m_adapter;
    bool m_powered = false;
    bool m_scanning = false;
    wxString m_scanService;
    std::map<std::string, Device> m_devices;
    std::map<std::string, Service> m_services;
    std::map<std::string, Characteristic> m_characteristics;
    // Paths of devices whose services were asked for before BlueZ had resolved them.
    std::set<std::string> m_awaitingServices;
    // The loggers this scan has reported, with the name reported.
    std::map<std::string, wxString> m_reported;
};

// Starts the bus's thread and returns when the first state is known or the start limit has passed,
// so it can block for about 3 s.
CzxBluezBtle::CzxBluezBtle() : m_bus(std::make_unique<Bus>(*this)) {}

// Defined here, where Bus is a complete type, because the unique_ptr needs that to delete it. It
// waits for the bus's thread to end.
CzxBluezBtle::~CzxBluezBtle() = default;

bool CzxBluezBtle::IsAvailable()
{
    return true;
}

int CzxBluezBtle::GetState() const
{
    return m_bus->GetState();
}

// False means no adapter or no power; found devices come later through the delegate.
bool CzxBluezBtle::StartScan(const wxString& service)
{
    return m_bus->StartScan(service);
}

void CzxBluezBtle::StopScan()
{
    m_bus->StopScan();
}

bool CzxBluezBtle::IsScanning() const
{
    return m_bus->IsScanning();
}

bool CzxBluezBtle::Retrieve(const wxString& identifier, CzxBtlePeripheral& out) const
{
    return m_bus->Retrieve(identifier, out);
}

std::vector<CzxBtlePeripheral> CzxBluezBtle::RetrieveConnected(const wxString& service) const
{
    return m_bus->RetrieveConnected(service);
}

void CzxBluezBtle::Connect(const wxString& identifier)
{
    m_bus->Connect(identifier);
}

void CzxBluezBtle::Disconnect(const wxString& identifier)
{
    m_bus->Disconnect(identifier);
}

int CzxBluezBtle::GetPeripheralState(const wxString& identifier) const
{
    return m_bus->GetPeripheralState(identifier);
}

// The second argument is not used: the delegate gets the services known for the device and picks
// from them.
void CzxBluezBtle::DiscoverServices(const wxString& identifier, const wxString&)
{
    m_bus->DiscoverServices(identifier);
}

void CzxBluezBtle::DiscoverCharacteristics(const wxString& identifier, const wxString& service,
                                           const std::vector<wxString>& characteristics)
{
    m_bus->DiscoverCharacteristics(identifier, service, characteristics);
}

void CzxBluezBtle::SetNotify(const wxString& identifier, const wxString& characteristic, bool on)
{
    m_bus->SetNotify(identifier, characteristic, on);
}

bool CzxBluezBtle::IsNotifying(const wxString& identifier, const wxString& characteristic) const
{
    return m_bus->IsNotifying(identifier, characteristic);
}

void CzxBluezBtle::WriteValue(const wxString& identifier, const wxString& characteristic, const uint8_t* bytes,
                              size_t n, bool withResponse)
{
    // The bytes are copied before this returns, so the caller's buffer need not outlive the call.
    m_bus->WriteValue(identifier, characteristic, bytes, n, withResponse);
}

void CzxBluezBtle::ReadValue(const wxString& identifier, const wxString& characteristic)
{
    m_bus->ReadValue(identifier, characteristic);
}

#else // without GIO: no adapter

// Empty, but it completes the type, which the unique_ptr member needs for its destruction.
class CzxBluezBtle::Bus
{
};

// Leaves the pointer to Bus null; none of the methods below touches it.
CzxBluezBtle::CzxBluezBtle() = default;
CzxBluezBtle::~CzxBluezBtle() = default;
bool CzxBluezBtle::IsAvailable() { return false; }
int CzxBluezBtle::GetState() const { return BTLE_STATE_UNSUPPORTED; }
// The same answer as for a missing adapter, so callers need no case of their own for a build
// without GIO.
bool CzxBluezBtle::StartScan(const wxString&) { return false; }
void CzxBluezBtle::StopScan() {}
bool CzxBluezBtle::IsScanning() const { return false; }
bool CzxBluezBtle::Retrieve(const wxString&, CzxBtlePeripheral&) const { return false; }
std::vector<CzxBtlePeripheral> CzxBluezBtle::RetrieveConnected(const wxString&) const { return {}; }
// Does nothing and reports nothing, so a caller must not wait for the delegate here;
// GetPeripheralState goes on answering "disconnected".
void CzxBluezBtle::Connect(const wxString&) {}
void CzxBluezBtle::Disconnect(const wxString&) {}
int CzxBluezBtle::GetPeripheralState(const wxString&) const { return BTLE_PERIPHERAL_DISCONNECTED; }
void CzxBluezBtle::DiscoverServices(const wxString&, const wxString&) {}
void CzxBluezBtle::DiscoverCharacteristics(const wxString&, const wxString&, const std::vector<wxString>&) {}
void CzxBluezBtle::SetNotify(const wxString&, const wxString&, bool) {}
bool CzxBluezBtle::IsNotifying(const wxString&, const wxString&) const { return false; }
void CzxBluezBtle::WriteValue(const wxString&, const wxString&, const uint8_t*, size_t, bool) {}
void CzxBluezBtle::ReadValue(const wxString&, const wxString&) {}

#endif
