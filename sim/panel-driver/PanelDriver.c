/* Simulated panel driver for Wine's kernel emulation: creates the "\\.\LCD" device and answers the
   three video brightness requests from a level table and a current DISPLAY_BRIGHTNESS that tests set
   and read back through two private requests (PanelSim.h). */
#include <ntddk.h>

#include "PanelSim.h"

/* Device type in the upper 16 bits, function from bit 2 up: 0x125 gives 0x230494. The two low bits
   stay 0, which is METHOD_BUFFERED, so input and output share one system buffer. */
#define VIDEO_IOCTL(function) ((0x23UL << 16) | ((function) << 2))
#define IOCTL_VIDEO_QUERY_SUPPORTED_BRIGHTNESS VIDEO_IOCTL(0x125UL)
#define IOCTL_VIDEO_QUERY_DISPLAY_BRIGHTNESS VIDEO_IOCTL(0x126UL)
#define IOCTL_VIDEO_SET_DISPLAY_BRIGHTNESS VIDEO_IOCTL(0x127UL)

#define BRIGHTNESS_BYTES 3

/* One state for the whole device, shared by all its handles; after DriverEntry it is touched only
   under g_lock. */
static SIM_PANEL_STATE g_state;
static KSPIN_LOCK g_lock;
static UNICODE_STRING g_deviceName = RTL_CONSTANT_STRING(L"\\Device\\SentrelPanelSim");
static UNICODE_STRING g_linkName = RTL_CONSTANT_STRING(L"\\DosDevices\\LCD");

/* The request must not be touched after IoCompleteRequest, so the status is returned from the
   parameter. */
static NTSTATUS Complete(IRP* irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static NTSTATUS DispatchOpenClose(DEVICE_OBJECT* device, IRP* irp) {
    (void)device;
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* Runs under g_lock. Returns the status and sets *information to the bytes answered. */
static NTSTATUS Answer(ULONG code, UCHAR* buffer, ULONG inLength, ULONG outLength, ULONG_PTR* information) {
    *information = 0;
    switch (code) {
    case IOCTL_VIDEO_QUERY_SUPPORTED_BRIGHTNESS: {
        ULONG count = g_state.levelCount;
        /* Each of the three brightness requests is counted before failMask is looked at, so
           refused ones show up in the counters too. */
        ++g_state.supportedRequests;
        if (g_state.failMask & SIM_PANEL_FAIL_SUPPORTED) {
            return STATUS_NOT_SUPPORTED;
        }
        /* With 300 levels and room for 256, the caller gets the first 256 and the warning. */
        if (count > outLength) {
            /* More levels than the caller has room for: as much as fits, and the overflow warning. */
            RtlCopyMemory(buffer, g_state.levels, outLength);
            *information = outLength;
            return STATUS_BUFFER_OVERFLOW;
        }
        RtlCopyMemory(buffer, g_state.levels, count);
        *information = count;
        return STATUS_SUCCESS;
    }
    case IOCTL_VIDEO_QUERY_DISPLAY_BRIGHTNESS:
        ++g_state.queryRequests;
        if (g_state.failMask & SIM_PANEL_FAIL_QUERY) {
            return STATUS_NOT_SUPPORTED;
        }
        if (outLength < BRIGHTNESS_BYTES) {
            return STATUS_BUFFER_TOO_SMALL;
        }
        buffer[0] = g_state.policy;
        buffer[1] = g_state.acLevel;
        buffer[2] = g_state.dcLevel;
        *information = BRIGHTNESS_BYTES;
        return STATUS_SUCCESS;
    case IOCTL_VIDEO_SET_DISPLAY_BRIGHTNESS:
        ++g_state.setRequests;
        g_state.lastSetLength = inLength;
        if (g_state.failMask & SIM_PANEL_FAIL_SET) {
            return STATUS_NOT_SUPPORTED;
        }
        /* A short input leaves the brightness as it was; bytes beyond the third are ignored. The
           levels are stored without a look at the level table. */
        if (inLength < BRIGHTNESS_BYTES) {
            return STATUS_INVALID_PARAMETER;
        }
        g_state.policy = buffer[0];
        g_state.acLevel = buffer[1];
        g_state.dcLevel = buffer[2];
        return STATUS_SUCCESS;
    case IOCTL_SIM_PANEL_SET_STATE:
        if (inLength < sizeof g_state || g_state.levelCount > SIM_PANEL_MAX_LEVELS) {
            return STATUS_INVALID_PARAMETER;
        }
        RtlCopyMemory(&g_state, buffer, sizeof g_state);
        /* Caps the count just copied in, since the supported-levels request copies that many bytes
           out of levels. */
        if (g_state.levelCount > SIM_PANEL_MAX_LEVELS) {
            g_state.levelCount = SIM_PANEL_MAX_LEVELS;
        }
        /* The copy above also brought in the caller's counters, so they are reset here and a test
           starts from 0. */
        g_state.supportedRequests = g_state.queryRequests = g_state.setRequests = g_state.lastSetLength = 0;
        return STATUS_SUCCESS;
    case IOCTL_SIM_PANEL_GET_STATE:
        /* Reading the state back changes no counter, so a test can look as often as it likes. */
        if (outLength < sizeof g_state) {
            return STATUS_BUFFER_TOO_SMALL;
        }
        RtlCopyMemory(buffer, &g_state, sizeof g_state);
        *information = sizeof g_state;
        return STATUS_SUCCESS;
    default:
        return STATUS_INVALID_DEVICE_REQUEST;
    }
}

static NTSTATUS DispatchControl(DEVICE_OBJECT* device, IRP* irp) {
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    ULONG_PTR information = 0;
    KIRQL irql;
    NTSTATUS status;
    (void)device;
    /* Makes each request one step: no reader sees a new policy with old levels, and no count is
       lost. */
    KeAcquireSpinLock(&g_lock, &irql);
    status = Answer(stack->Parameters.DeviceIoControl.IoControlCode, (UCHAR*)irp->AssociatedIrp.SystemBuffer,
                    stack->Parameters.DeviceIoControl.InputBufferLength,
                    stack->Parameters.DeviceIoControl.OutputBufferLength, &information);
    KeReleaseSpinLock(&g_lock, irql);
    /* Completed only after the lock is released, because completion can run other code that must
       not run under it. */
    return Complete(irp, status, information);
}

static void Unload(DRIVER_OBJECT* driver) {
    /* The link goes first, so the name never leads to a deleted device. */
    IoDeleteSymbolicLink(&g_linkName);
    if (driver->DeviceObject) {
        IoDeleteDevice(driver->DeviceObject);
    }
}

NTSTATUS WINAPI DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath) {
    static const UCHAR defaultLevels[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    DEVICE_OBJECT* device = NULL;
    NTSTATUS status;
    ULONG i;
    (void)registryPath;

    /* The lock and the state must be ready before the device and its handlers can be reached. */
    KeInitializeSpinLock(&g_lock);
    /* A panel as a notebook would start with: eleven levels, at 50 on both power sources. */
    RtlZeroMemory(&g_state, sizeof g_state);
    /* The entries are single bytes, so the size is also the count, 11. */
    g_state.levelCount = sizeof defaultLevels;
    for (i = 0; i < sizeof defaultLevels; ++i) {
        g_state.levels[i] = defaultLevels[i];
    }
    g_state.policy = 3;
    g_state.acLevel = 50;
    g_state.dcLevel = 50;

    status = IoCreateDevice(driver, 0, &g_deviceName, FILE_DEVICE_VIDEO, 0, FALSE, &device);
    if (!NT_SUCCESS(status)) {
        return status;
    }
    status = IoCreateSymbolicLink(&g_linkName, &g_deviceName);
    if (!NT_SUCCESS(status)) {
        /* Unload is not called when DriverEntry fails, so the device has to be removed here. */
        IoDeleteDevice(device);
        return status;
    }
    /* Without handlers for create and close, opening the device would fail before any control
       request could be sent. */
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->DriverUnload = Unload;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}
