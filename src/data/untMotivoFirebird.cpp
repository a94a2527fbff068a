#include "untMotivoFirebird.h"

#include <ibase.h>
#include <iberror.h>

TMotivoFalhaBanco MotivoFirebird(long p_Codigo)
{
    using enum TMotivoFalhaBanco;
    switch (p_Codigo) {
    case isc_login:
        return SenhaRecusada;
    // "I/O error during open operation": the file is not where the settings
    // say (or cannot be opened there); a path outside the folders the server
    // serves is refused before it is looked for.
    case isc_io_error:
    case isc_conf_access_denied:
        return BancoNaoEncontrado;
    // No attachment could be made: no route, nothing listening, a host name
    // that does not resolve, or a deadline that ran out while attaching.
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_lookup_err:
    case isc_net_event_connect_err:
    case isc_net_event_listen_err:
    case isc_unavailable:
        return ServidorInacessivel;
    // An open attachment that the network or the server let go.
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
        return ConexaoPerdida;
    case isc_shutdown:
    case isc_shutinprog:
        return BancoDesligado;
    case isc_lock_conflict:
    case isc_deadlock:
    case isc_update_conflict:
    case isc_lock_timeout:
        return ConflitoDeBloqueio;
    default:
        return Outro;
    }
}
