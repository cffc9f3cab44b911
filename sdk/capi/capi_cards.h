#pragma once

// The library's start and end, the per-card error word, and the card and
// network-card entry points. Addresses are IPv4 addresses as network-order
// values (the first octet in the lowest byte). Plain names work on the
// current card, n_ names take the card number first.
//
// The card table takes no lock: do not assign, release or remove cards
// while another thread uses the library.

#include "capi/capi_global.h"

KMX_API uint32_t init_dll();
KMX_API uint32_t free_dll();
KMX_API uint32_t n_get_last_error(uint32_t card);
KMX_API uint32_t get_last_error();
KMX_API uint32_t n_reset_error(uint32_t card, int32_t value);
KMX_API uint32_t reset_error(int32_t value);
KMX_API uint32_t count_cards();
KMX_API uint32_t search_cards();
KMX_API uint32_t assign_card(uint32_t index, uint32_t card);
KMX_API uint32_t remove_card(uint32_t card);
KMX_API uint32_t acquire_card(uint32_t card);
KMX_API uint32_t release_card(uint32_t card);
KMX_API uint32_t select_card(uint32_t card);
KMX_API uint32_t n_get_serial_number(uint32_t card, char *buffer, int32_t size);
KMX_API uint32_t get_serial_number(char *buffer, int32_t size);
KMX_API uint32_t eth_set_search_cards_timeout(uint32_t milliseconds);
KMX_API uint32_t eth_count_cards();
KMX_API uint32_t eth_search_cards(uint32_t localIp, uint32_t targetIp);
KMX_API uint32_t eth_search_cards_range(uint32_t firstIp, uint32_t endIp);
KMX_API uint32_t eth_get_ip(uint32_t card);
KMX_API uint32_t eth_get_ip_search(uint32_t index);
KMX_API uint32_t n_eth_set_static_ip(uint32_t card, uint32_t ip, uint32_t mask, uint32_t gateway);
KMX_API uint32_t eth_set_static_ip(uint32_t ip, uint32_t mask, uint32_t gateway);
KMX_API uint32_t n_eth_get_static_ip(uint32_t card, uint32_t *ip, uint32_t *mask,
                                     uint32_t *gateway);
KMX_API uint32_t eth_get_static_ip(uint32_t *ip, uint32_t *mask, uint32_t *gateway);
KMX_API uint32_t eth_assign_card_ip(uint32_t ip, uint32_t card);
KMX_API uint32_t eth_assign_card(uint32_t index, uint32_t card);
KMX_API uint32_t eth_remove_card(uint32_t card);
