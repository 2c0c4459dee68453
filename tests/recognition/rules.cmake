# The pure reading rules (amounts, seats, pot, blinds, cards) and the rule-based advice.
foreach(_name test_amount_parser test_amount_zone_reading test_name_zone_reading test_zone_text_joining
              test_player_area_parser test_pot_text_parser test_blinds_text test_card_reading_rules
              test_card_edge_fit test_rule_advice)
  quorvel_add_test(NAME ${_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_name}.cpp
    LIBS quorvel_recognition LABELS recognition)
endforeach()
