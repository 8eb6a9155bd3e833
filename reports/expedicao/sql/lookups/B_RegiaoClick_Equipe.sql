SELECT /*PRG #6134*/ e.id_equipe_venda "Código", e.Descricao "Descricao"
  FROM KORVU_VEN.EQUIPE_VENDA e
      ,KORVU_VEN.EQUIPE_VENDA_USUARIO eu
 WHERE e.id_equipe_venda = eu.id_equipe_venda
   AND eu.username = user
