/* Simulated backlight driver for Wine's kernel emulation. Its backlight device registers the device
   interface {92C94020-DA95-11D1-9135-00000E6982C2}, so that a program finds it through device interface
   enumeration, and answers the backlight's four requests from a state that tests set and read through a
   private control device (BacklightSim.h).

   Wine registers a device interface only for a device that looks bus-enumerated: the lowest device of
   its stack must carry DO_BUS_ENUMERATED_DEVICE and answer IRP_MN_QUERY_ID with a device and an
   instance id. The backlight device does both itself, standing in for its own bus. */
#include <ntddk.h>

#include "BacklightSim.h"

#define BACKLIGHT_IOCTL(function) ((0x22UL << 16) | ((function) << 2))
#define IOCTL_BACKLIGHT_LEVEL_COUNT BACKLIGHT_IOCTL(0x80UL)
#define IOCTL_BACKLIGHT_CURRENT_LEVEL BACKLIGHT_IOCTL(0x81UL)
#define IOCTL_BACKLIGHT_SET_LEVEL BACKLIGHT_IOCTL(0x82UL)
#define IOCTL_BACKLIGHT_CAPABILITIES BACKLIGHT_IOCTL(0x88UL)

static const GUID kBacklightInterface = {0x92C94020, 0xDA95, 0x11D1, {0x91, 0x35, 0x00, 0x00, 0x0E, 0x69, 0x82, 0xC2}};

static SIM_BACKLIGHT_STATE g_state;
static KSPIN_LOCK g_lock;
static DEVICE_OBJECT* g_backlight;
static DEVICE_OBJECT* g_control;
static UNICODE_STRING g_interfaceLink;
static BOOLEAN g_interfaceEnabled;
static UNICODE_STRING g_backlightName = RTL_CONSTANT_STRING(L"\\Device\\SentrelBacklight0");
static UNICODE_STRING g_controlName = RTL_CONSTANT_STRING(L"\\Device\\SentrelBacklightSim");
static UNICODE_STRING g_controlLink = RTL_CONSTANT_STRING(L"\\DosDevices\\SentrelBacklightSim");

static NTSTATUS Complete(IRP* irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/* A pool copy of a text, as IRP_MN_QUERY_ID answers are freed by their receiver. */
static WCHAR* PoolText(const WCHAR* text, size_t bytes) {
    WCHAR* copy = (WCHAR*)ExAllocatePoolWithTag(PagedPool, bytes, 0x6C426553UL /* "SeBl" */);
    if (copy) {
        RtlCopyMemory(copy, text, bytes);
    }
    return copy;
}

static NTSTATUS DispatchPnp(DEVICE_OBJECT* device, IRP* irp) {
    static const WCHAR deviceId[] = L"ROOT\\SENTRELBACKLIGHTSIM";
    static const WCHAR hardwareIds[] = L"ROOT\\SENTRELBACKLIGHTSIM\0";
    static const WCHAR instanceId[] = L"0000";
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    WCHAR* id = NULL;
    if (device != g_backlight || stack->MinorFunction != IRP_MN_QUERY_ID) {
        NTSTATUS status = irp->IoStatus.Status;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return status;
    }
    switch (stack->Parameters.QueryId.IdType) {
    case BusQueryDeviceID:
        id = PoolText(deviceId, sizeof deviceId);
        break;
    case BusQueryInstanceID:
        id = PoolText(instanceId, sizeof instanceId);
        break;
    case BusQueryHardwareIDs:
        id = PoolText(hardwareIds, sizeof hardwareIds);
        break;
    default: {
        NTSTATUS status = irp->IoStatus.Status;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return status;
    }
    }
    return Complete(irp, id ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES, (ULONG_PTR)id);
}

/* Wine records the device instance that IoRegisterDeviceInterface creates as a "phantom" and refuses to
   open a phantom instance again, so the registration of a driver started anew (the registry outlives
   the driver host) would fail. The instance is real as long as this driver runs: drop the mark. */
static void ForgetPhantomMark(void) {
    UNICODE_STRING path = RTL_CONSTANT_STRING(
        L"\\Registry\\Machine\\System\\CurrentControlSet\\Enum\\ROOT\\SENTRELBACKLIGHTSIM\\0000");
    UNICODE_STRING value = RTL_CONSTANT_STRING(L"Phantom");
    OBJECT_ATTRIBUTES attributes;
    HANDLE key;
    InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
    if (NT_SUCCESS(ZwOpenKey(&key, KEY_SET_VALUE, &attributes))) {
        ZwDeleteValueKey(key, &value);
        ZwClose(key);
    }
}

static NTSTATUS DispatchCreate(DEVICE_OBJECT* device, IRP* irp) {
    if (device == g_backlight) {
        KIRQL irql;
        KeAcquireSpinLock(&g_lock, &irql);
        ++g_state.opens;
        KeReleaseSpinLock(&g_lock, irql);
    }
    return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchClose(DEVICE_OBJECT* device, IRP* irp) {
    (void)device;
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* The backlight's own requests; runs under g_lock. Every request carries a 4-byte input and output. */
static NTSTATUS AnswerBacklight(ULONG code, ULONG* buffer, ULONG inLength, ULONG outLength, ULONG_PTR* information) {
    ULONG input;
    *information = 0;
    if (inLength != sizeof(ULONG) || outLength != sizeof(ULONG)) {
        ++g_state.badLengthRequests;
        return STATUS_INVALID_PARAMETER;
    }
    input = *buffer;
    switch (code) {
    case IOCTL_BACKLIGHT_LEVEL_COUNT:
        ++g_state.countRequests;
        if (g_state.failMask & SIM_BACKLIGHT_FAIL_COUNT) {
            return STATUS_NOT_SUPPORTED;
        }
        *buffer = g_state.levelCount;
        break;
    case IOCTL_BACKLIGHT_CURRENT_LEVEL:
        ++g_state.currentRequests;
        if (g_state.failMask & SIM_BACKLIGHT_FAIL_CURRENT) {
            return STATUS_NOT_SUPPORTED;
        }
        *buffer = g_state.currentLevel;
        break;
    case IOCTL_BACKLIGHT_SET_LEVEL:
        ++g_state.setRequests;
        g_state.lastSetLevel = input;
        /* A level beyond the table is refused, as the real driver is relied on to do. */
        if ((g_state.failMask & SIM_BACKLIGHT_FAIL_SET) || input >= g_state.levelCount) {
            return STATUS_INVALID_PARAMETER;
        }
        g_state.currentLevel = input;
        *buffer = 0;
        break;
    case IOCTL_BACKLIGHT_CAPABILITIES:
        ++g_state.capabilityRequests;
        g_state.lastCapabilityInput = input;
        if (g_state.failMask & SIM_BACKLIGHT_FAIL_CAPABILITIES) {
            return STATUS_NOT_SUPPORTED;
        }
        *buffer = g_state.capabilities;
        break;
    default:
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    *information = sizeof(ULONG);
    return STATUS_SUCCESS;
}

/* Enables or disables the device interface to match g_state.present. At passive level, outside the lock. */
static void ApplyPresence(void) {
    BOOLEAN wanted = g_state.present != 0;
    if (wanted != g_interfaceEnabled && g_interfaceLink.Buffer &&
        NT_SUCCESS(IoSetDeviceInterfaceState(&g_interfaceLink, wanted))) {
        g_interfaceEnabled = wanted;
    }
}

static NTSTATUS DispatchControl(DEVICE_OBJECT* device, IRP* irp) {
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    void* buffer = irp->AssociatedIrp.SystemBuffer;
    ULONG_PTR information = 0;
    NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
    KIRQL irql;

    if (device == g_backlight) {
        KeAcquireSpinLock(&g_lock, &irql);
        status = AnswerBacklight(code, (ULONG*)buffer, inLength, outLength, &information);
        KeReleaseSpinLock(&g_lock, irql);
    } else if (code == IOCTL_SIM_BACKLIGHT_SET_STATE) {
        status = STATUS_INVALID_PARAMETER;
        if (inLength >= sizeof g_state) {
            KeAcquireSpinLock(&g_lock, &irql);
            RtlCopyMemory(&g_state, buffer, sizeof g_state);
            g_state.opens = g_state.countRequests = g_state.currentRequests = g_state.setRequests = 0;
            g_state.lastSetLevel = g_state.capabilityRequests = g_state.lastCapabilityInput = 0;
            g_state.badLengthRequests = 0;
            KeReleaseSpinLock(&g_lock, irql);
            ApplyPresence();
            status = STATUS_SUCCESS;
        }
    } else if (code == IOCTL_SIM_BACKLIGHT_GET_STATE) {
        status = STATUS_BUFFER_TOO_SMALL;
        if (outLength >= sizeof g_state) {
            KeAcquireSpinLock(&g_lock, &irql);
            RtlCopyMemory(buffer, &g_state, sizeof g_state);
            KeReleaseSpinLock(&g_lock, irql);
            ((SIM_BACKLIGHT_STATE*)buffer)->present = g_interfaceEnabled;
            information = sizeof g_state;
            status = STATUS_SUCCESS;
        }
    }
    return Complete(irp, status, information);
}

static void Unload(DRIVER_OBJECT* driver) {
    (void)driver;
    if (g_interfaceEnabled) {
        IoSetDeviceInterfaceState(&g_interfaceLink, FALSE);
        g_interfaceEnabled = FALSE;
    }
    RtlFreeUnicodeString(&g_interfaceLink);
    IoDeleteSymbolicLink(&g_controlLink);
    if (g_control) {
        IoDeleteDevice(g_control);
    }
    if (g_backlight) {
        IoDeleteDevice(g_backlight);
    }
}

NTSTATUS WINAPI DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath) {
    NTSTATUS status;
    (void)registryPath;

    KeInitializeSpinLock(&g_lock);
    /* A backlight as a notebook would start with: eight levels, at level 3, brightness capable. */
    RtlZeroMemory(&g_state, sizeof g_state);
    g_state.present = 1;
    g_state.levelCount = 8;
    g_state.currentLevel = 3;
    g_state.capabilities = 1;

    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->DriverUnload = Unload;

    status = IoCreateDevice(driver, 0, &g_controlName, FILE_DEVICE_UNKNOWN, 0, FALSE, &g_control);
    if (NT_SUCCESS(status)) {
        status = IoCreateSymbolicLink(&g_controlLink, &g_controlName);
    }
    if (NT_SUCCESS(status)) {
        status = IoCreateDevice(driver, 0, &g_backlightName, FILE_DEVICE_UNKNOWN, 0, FALSE, &g_backlight);
    }
    if (NT_SUCCESS(status)) {
        g_backlight->Flags |= DO_BUS_ENUMERATED_DEVICE;
        ForgetPhantomMark();
        status = IoRegisterDeviceInterface(g_backlight, &kBacklightInterface, NULL, &g_interfaceLink);
    }
    if (!NT_SUCCESS(status)) {
        Unload(driver);
        return status;
    }
    g_control->Flags &= ~DO_DEVICE_INITIALIZING;
    g_backlight->Flags &= ~DO_DEVICE_INITIALIZING;
    ApplyPresence();
    return STATUS_SUCCESS;
}
