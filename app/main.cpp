/*
 * Passes the command line and app to the host, returning its result.
 */
#include "AppDelegate.h"
#include "platform/host/Host.h"

int main(int argc, char** argv) {
    return Host::main(argc, argv, AppDelegate::hostApp());
}
