#pragma once
// libssh is opened on the first SSH tunnel, not when the program starts: most runs never open a
// tunnel, and loading libssh with its Kerberos libraries would cost every command-line run.
#include <libssh/libssh.h>

// Every libssh function the tunnel calls.
#define RONDELO_SSH_FUNCTIONS(X)                                                                     \
    X(ssh_channel_close) X(ssh_channel_free) X(ssh_channel_is_closed) X(ssh_channel_is_eof)           \
    X(ssh_channel_new) X(ssh_channel_open_forward) X(ssh_channel_read_nonblocking) X(ssh_channel_write) \
    X(ssh_clean_pubkey_hash) X(ssh_connect) X(ssh_disconnect) X(ssh_free) X(ssh_get_error)            \
    X(ssh_get_fd) X(ssh_get_hexa) X(ssh_get_publickey_hash) X(ssh_get_server_publickey)               \
    X(ssh_is_connected) X(ssh_key_free) X(ssh_key_type) X(ssh_key_type_from_name)                     \
    X(ssh_key_type_to_char) X(ssh_new) X(ssh_options_set) X(ssh_pki_export_pubkey_base64)             \
    X(ssh_pki_import_pubkey_base64) X(ssh_string_free_char) X(ssh_userauth_password)

struct TSshLibrary {
#define RONDELO_SSH_POINTER(name) decltype(&::name) name = nullptr;
    RONDELO_SSH_FUNCTIONS(RONDELO_SSH_POINTER)
#undef RONDELO_SSH_POINTER
};

// The functions of libssh, loaded on the first call; raises "Can not use SSH tunneling: " and the
// loader's reason when libssh or one of its functions cannot be found.
const TSshLibrary &Ssh();
