#pragma once
/* What the simulated panel driver and its users (tests, the panel tool, the benchmark) share: its
   private control requests on "\\.\LCD" and the state they carry. Plain C: the driver includes it too. */

#define SIM_PANEL_DEVICE_PATH L"\\\\.\\LCD"
#define SIM_PANEL_SERVICE_NAME L"SentrelPanelSim"

/* Room for a level table larger than the 256 bytes that a brightness query may carry, so that a test
   can make the driver answer with more levels than fit. */
#define SIM_PANEL_MAX_LEVELS 512

/* Requests that only this stand-in knows (device type FILE_DEVICE_UNKNOWN, functions far from any
   system code). Both carry a SIM_PANEL_STATE: SET takes it as input, GET returns it. */
#define SIM_PANEL_IOCTL(function) (((0x22UL) << 16) | ((function) << 2))
#define IOCTL_SIM_PANEL_SET_STATE SIM_PANEL_IOCTL(0xA50UL)
#define IOCTL_SIM_PANEL_GET_STATE SIM_PANEL_IOCTL(0xA51UL)

/* Bits of failMask: which of the three brightness requests the driver refuses. */
#define SIM_PANEL_FAIL_SUPPORTED 0x1UL
#define SIM_PANEL_FAIL_QUERY 0x2UL
#define SIM_PANEL_FAIL_SET 0x4UL

typedef struct SIM_PANEL_STATE {
    /* Set by a test. */
    unsigned long levelCount; /* levels the supported-levels request answers with; 0 to SIM_PANEL_MAX_LEVELS */
    unsigned char levels[SIM_PANEL_MAX_LEVELS];
    unsigned char policy;       /* the current DISPLAY_BRIGHTNESS: policy, mains level, battery level */
    unsigned char acLevel;
    unsigned char dcLevel;
    unsigned char reserved;
    unsigned long failMask;
    /* Kept by the driver; a SET clears them. */
    unsigned long supportedRequests; /* supported-levels requests received */
    unsigned long queryRequests;     /* current-brightness requests received */
    unsigned long setRequests;       /* set requests received, refused ones included */
    unsigned long lastSetLength;     /* input length of the last set request, in bytes */
} SIM_PANEL_STATE;
